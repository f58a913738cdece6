#!/usr/bin/env python3
"""Checks the content schema that `runner --schema` writes with an independent
validator (python3-jsonschema, draft 2020-12).

  check_content_schema.py RUNNER files DIR...   every *.json below each DIR that
                                                exists follows the schema
  check_content_schema.py RUNNER cases          the schema rejects a table of bad
                                                content and accepts every form of
                                                reference and entity, and the
                                                content loader (runner --check)
                                                judges each case alike
"""
import copy
import json
import pathlib
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    sys.exit("python3-jsonschema is missing: run scripts/setup --tests")


def empty_enums(node, path=""):
    """The places of `enum`s without a value: python's validator takes them,
    stricter ones (ajv) refuse the whole schema."""
    if isinstance(node, dict):
        found = [path + "/enum"] if node.get("enum") == [] else []
        for key, value in node.items():
            found += empty_enums(value, f"{path}/{key}")
        return found
    if isinstance(node, list):
        return [p for i, value in enumerate(node) for p in empty_enums(value, f"{path}/{i}")]
    return []


def load_schema(runner):
    out = subprocess.run([runner, "--schema"], check=True, capture_output=True, text=True).stdout
    schema = json.loads(out)
    jsonschema.Draft202012Validator.check_schema(schema)
    if empty := empty_enums(schema):
        sys.exit(f"the schema has empty enums at {', '.join(empty[:5])}")
    return jsonschema.Draft202012Validator(schema)


def describe(error):
    where = "/" + "/".join(str(p) for p in error.absolute_path)
    return f"{where}: {error.message[:300]}"


def check_files(validator, folders):
    failures, count = [], 0
    for folder in map(pathlib.Path, folders):
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*.json")):
            count += 1
            document = json.loads(path.read_text(encoding="utf-8"))
            for error in validator.iter_errors(document):
                failures.append(f"{path}: {describe(error)}")
    if count == 0:
        failures.append("no content files found in " + ", ".join(folders))
    return failures, count


# A file that uses every form the schema must accept.
GOOD = {
    "$schema": "runner.schema.json",
    "assets": [
        {"type": "IntVariable", "name": "Coins", "defaultValue": 0, "val": 5},
        {"type": "SimpleEvent", "name": "Tapped"},
        {"type": "Material", "name": "Red", "color": {"r": 1, "g": 0, "b": 0, "a": 1},
         "floats": {"_Fill": 0.5}},
        {"type": "LevelsHandler", "name": "Levels", "_currentLevel": {"asset": "Coins"},
         "levels": [{"prefab": "Screen"}]},
    ],
    "templates": [
        {"name": "Screen", "tag": "UI", "layer": 5, "active": False,
         "transformType": "RectTransform",
         "transform": {"anchorMin": {"x": 0, "y": 0}, "sizeDelta": [100, 50],
                       "offsetMax": None, "localPosition": [0, 1, 2]},
         "components": [
             {"type": "Text", "text": "Hi", "alignment": "MiddleCenter", "enabled": False},
             {"type": "Button", "targetGraphic": "Screen:Text",
              "onClick": [{"target": "Coins", "method": "Add", "arg": 10},
                          {"target": "Screen:Button", "method": "Click"},
                          {"target": {"entity": "Screen/Label", "component": "Slider"},
                           "method": "SetValue", "arg": 2}]},
             {"type": "UIText_IntVariableDisplay", "_variable": "Coins",
              "_onChangeAnimation": "Screen/Label:TweenAnimation"},
         ],
         "children": [{"name": "Label", "transform": {"localEulerAngles": {"y": 90}},
                       "components": [{"type": "MeshRenderer", "sharedMaterials": ["Red"]},
                                      {"type": "Slider", "fillRect": None},
                                      {"type": "TweenAnimation", "loopType": "Yoyo"}]}]},
    ],
    "scene": [{"template": "Screen", "name": "Main"}, {"name": "App"}],
}


def with_change(path, value):
    """GOOD with the value at `path` replaced (or a new member added)."""
    document = copy.deepcopy(GOOD)
    target = document
    for key in path[:-1]:
        target = target[key]
    target[path[-1]] = value
    return document


T0 = ("templates", 0)
BUTTON = T0 + ("components", 1)
CALL = BUTTON + ("onClick", 0)

# (what is wrong, the document, the JSON path an error must name, or a list
# of paths one of which it must name)
BAD = [
    ("unknown asset type", with_change(("assets", 0, "type"), "IntVariabel"), ("assets", 0, "type")),
    ("unknown component type", with_change(T0 + ("components", 0, "type"), "Txt"),
     T0 + ("components", 0, "type")),
    ("a transform as a component", with_change(T0 + ("components", 0, "type"), "RectTransform"),
     T0 + ("components", 0, "type")),
    ("unknown asset field", with_change(("assets", 0, "vall"), 1), ("assets", 0)),
    ("unknown component field", with_change(BUTTON + ("onClik",), []), BUTTON),
    ("unknown record field", with_change(("assets", 3, "levels", 0, "prefabb"), "Screen"),
     ("assets", 3, "levels", 0)),
    ("unknown entity member", with_change(T0 + ("colour",), 1), T0),
    ("unknown file member", with_change(("asset",), []), ()),
    ("enum value of the wrong case", with_change(T0 + ("components", 0, "alignment"), "middleCenter"),
     T0 + ("components", 0, "alignment")),
    ("unknown transform type", with_change(T0 + ("transformType",), "Rect"), T0 + ("transformType",)),
    ("text for an integer", with_change(("assets", 0, "val"), "five"), ("assets", 0, "val")),
    ("fraction for an integer", with_change(("assets", 0, "val"), 1.5), ("assets", 0, "val")),
    ("integer beyond its range", with_change(("assets", 0, "val"), 2 ** 40), ("assets", 0, "val")),
    ("text for a bool", with_change(T0 + ("components", 0, "enabled"), "no"),
     T0 + ("components", 0, "enabled")),
    ("text in a Vec3", with_change(T0 + ("transform", "localPosition"), {"x": "1"}),
     T0 + ("transform", "localPosition")),
    ("a layer beyond 31", with_change(T0 + ("layer",), 32), T0 + ("layer",)),
    ("a layout field on a plain transform", with_change(T0 + ("children", 0, "transform", "pivot"),
                                                        {"x": 0.5, "y": 0.5}),
     T0 + ("children", 0, "transform")),
    ("a number for a reference", with_change(BUTTON + ("targetGraphic",), 5),
     BUTTON + ("targetGraphic",)),
    ("an asset reference with a stray member",
     with_change(("assets", 3, "_currentLevel"), {"asset": "Coins", "x": 1}),
     ("assets", 3, "_currentLevel")),
    ("a component reference naming a type of another kind",
     with_change(BUTTON + ("targetGraphic",), {"entity": "Screen", "component": "Button"}),
     BUTTON + ("targetGraphic",)),
    ("unknown operation", with_change(CALL + ("method",), "Ad"), CALL + ("method",)),
    ("an operation without its arg", with_change(CALL, {"target": "Coins", "method": "Add"}), CALL),
    # Validators differ on where a member that is not allowed is reported.
    ("an arg for an operation that takes none",
     with_change(CALL, {"target": "Coins", "method": "ResetValue", "arg": 1}),
     [CALL + ("arg",), CALL]),
    ("an arg of the wrong type", with_change(CALL + ("arg",), "ten"), CALL + ("arg",)),
    ("a call without a target", with_change(CALL, {"method": "ResetValue"}), CALL),
    ("an asset without a name", with_change(("assets", 1), {"type": "SimpleEvent"}), ("assets", 1)),
    ("an entity without a name", with_change(T0 + ("children", 0), {"active": True}),
     T0 + ("children", 0)),
    ("a template copy with a stray member", with_change(("scene", 0, "layer"), 1), ("scene", 0)),
]


def loader_accepts(runner, document):
    """Whether `runner --check` loads the document (warnings allowed)."""
    document = {k: v for k, v in document.items() if k != "$schema"}
    with tempfile.TemporaryDirectory() as folder:
        pathlib.Path(folder, "case.json").write_text(json.dumps(document), encoding="utf-8")
        result = subprocess.run([runner, "--check", folder], capture_output=True, text=True)
    return result.returncode == 0, result.stderr.strip()


def check_cases(runner, validator):
    failures = [f"the good document: {describe(e)}" for e in validator.iter_errors(GOOD)]
    accepted, said = loader_accepts(runner, GOOD)
    if not accepted:
        failures.append(f"the loader refuses the good document: {said}")
    for what, document, paths in BAD:
        if loader_accepts(runner, document)[0]:
            failures.append(f"{what}: the loader accepts what the schema must refuse")
        paths = paths if isinstance(paths, list) else [paths]
        errors = list(validator.iter_errors(document))
        if not any(tuple(e.absolute_path) in paths for e in errors):
            got = "; ".join(describe(e) for e in errors) or "no error"
            want = " or ".join("/" + "/".join(map(str, p)) for p in paths)
            failures.append(f"{what}: expected an error at {want}, got {got}")
    return failures


def main():
    runner, mode, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    validator = load_schema(runner)
    if mode == "files":
        failures, count = check_files(validator, folders)
        summary = f"{count} files follow the schema"
    else:
        failures = check_cases(runner, validator)
        summary = f"the good document and {len(BAD)} bad ones are judged right, by the loader too"
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        return 1
    print(summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
