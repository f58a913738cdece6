#!/usr/bin/env python3
"""Checks that every project include follows the declared module dependencies.

Usage: check_layers.py BUILD_DIR/layers.json

The map is written at configure time by write_layer_map (cmake/Modules.cmake):
every C++ target with its folder, the files it owns, the libraries it links
and those it passes on. A file may include a project header (a path that
starts with one of the top folders below) only when the header belongs to its
own target or to one the target reaches, the way CMake passes usage
requirements on:

- a source file of a target reaches what the target links, and what those
  pass on, transitively (a private dependency of a dependency is not passed
  on);
- a header of a module (a target made by add_module) reaches only what the
  module passes on, its DEPS: whoever includes the header needs those too, so
  a PRIVATE_DEPS library is for the module's .cpp files.

So game -> framework -> platform holds exactly as far as the CMakeLists.txt
files declare it, and a header-only upward include is caught even though it
compiles. Apps and tests may include anything they link.

Each project library a module declares must be used: some file of the module
includes a header of it, and one of its headers does if it is declared in
DEPS rather than PRIVATE_DEPS. Anything more widens the closure of the module
and of everything above it, and hides wrong includes there.

Prints one line per problem, as FILE:LINE: message, and exits 1 when there is
any; exits 0 otherwise.
"""

import json
import os
import re
import sys

TOP_FOLDERS = ("platform", "framework", "game", "apps", "tests", "bench")
HEADER_SUFFIXES = (".h", ".hh", ".hpp", ".inl", ".ipp")
CXX_SUFFIXES = HEADER_SUFFIXES + (".c", ".cc", ".cpp", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def is_project_path(path):
    return path.split("/", 1)[0] in TOP_FOLDERS


def link_name(entry):
    """The target named by one LINK_LIBRARIES entry, and whether it is link-only.

    Entries that are not target names (directory markers that CMake adds when a
    target is linked from another folder, linker flags) give None.
    """
    if entry.startswith("::@"):
        return None, False
    match = re.fullmatch(r"\$<LINK_ONLY:([^<>]+)>", entry)
    if match:
        return match.group(1), True
    match = re.search(r":([A-Za-z0-9_.+:-]+)>+$", entry)  # $<$<CONFIG:Debug>:name>
    if entry.startswith("$<"):
        return (match.group(1) if match else None), False
    return entry, False


class Layers:
    def __init__(self, layer_map):
        self.root = layer_map["source_dir"]
        self.targets = layer_map["targets"]
        self.uses = {}  # target -> project targets it links directly
        self.passes = {}  # target -> project targets it passes on to its users
        for name, t in self.targets.items():
            own = t["interface"] if t["type"] == "INTERFACE_LIBRARY" else t["links"]
            self.uses[name] = self._project_targets(own, keep_link_only=True)
            self.passes[name] = self._project_targets(t["interface"], keep_link_only=False)
        self.file_owners = {}  # relative file -> targets that own it
        self.folder_owners = {}  # relative folder -> targets made for it
        for name, t in self.targets.items():
            folder = self.relative(t["folder"])
            self.folder_owners.setdefault(folder, set()).add(name)
            owned = [self.relative(f) for f in t["files"]]
            if t["module"] or name in self._folder_targets():
                owned += self._cxx_files(folder)
            for f in owned:
                self.file_owners.setdefault(f, set()).add(name)
        self._reach = {}

    def _folder_targets(self):
        """Targets that own their whole folder: modules and per-folder test executables."""
        return {n for n, t in self.targets.items()
                if t["module"] or self.relative(t["folder"]).startswith("tests/")}

    def _project_targets(self, entries, keep_link_only):
        found = []
        for entry in entries:
            name, link_only = link_name(entry)
            if name in self.targets and (keep_link_only or not link_only) and name not in found:
                found.append(name)
        return found

    def relative(self, path):
        return os.path.relpath(path, self.root).replace(os.sep, "/")

    def _cxx_files(self, folder):
        absolute = os.path.join(self.root, folder)
        if not os.path.isdir(absolute):
            return []
        return [f"{folder}/{n}" for n in sorted(os.listdir(absolute))
                if n.endswith(CXX_SUFFIXES) and os.path.isfile(os.path.join(absolute, n))]

    def owners(self, path):
        """Targets a file belongs to: those listing it, else those of the nearest folder."""
        if path in self.file_owners:
            return self.file_owners[path]
        folder = os.path.dirname(path)
        while folder:
            if folder in self.folder_owners:
                return self.folder_owners[folder]
            folder = os.path.dirname(folder)
        return set()

    def passed_on(self, target, seen=None):
        """What a user of `target` may include: it and what it passes on, transitively."""
        seen = set() if seen is None else seen
        if target in seen:
            return seen
        seen.add(target)
        for d in self.passes[target]:
            self.passed_on(d, seen)
        return seen

    def reach(self, target, header):
        """The targets whose headers a file of `target` may include."""
        key = (target, header)
        if key not in self._reach:
            public_only = header and self.targets[target]["module"]
            reach = {target}
            for d in self.passes[target] if public_only else self.uses[target]:
                reach |= self.passed_on(d)
            self._reach[key] = reach
        return self._reach[key]


def project_includes(path):
    """(line number, included path) of every quoted include of a project header."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match and is_project_path(match.group(1)):
                yield number, match.group(1)


def tree_files(root):
    for top in TOP_FOLDERS:
        for folder, subfolders, names in os.walk(os.path.join(root, top)):
            subfolders.sort()
            for name in sorted(names):
                if name.endswith(CXX_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def describe(targets):
    return ", ".join(sorted(targets)) if targets else "nothing"


def is_header(path):
    return path.endswith(HEADER_SUFFIXES)


def check(layer_map):
    """Every problem, as (file, line, message), and the number of files checked."""
    layers = Layers(layer_map)
    problems = []
    checked = 0
    included_by = {}  # (target, header?) -> project targets those files include
    for path in tree_files(layers.root):
        owners = layers.owners(path)
        if not owners:
            continue  # not built in this configuration (bench/ without benchmarks)
        checked += 1
        header = is_header(path)
        allowed = set().union(*(layers.reach(t, header) for t in owners))
        for line, included in project_includes(os.path.join(layers.root, path)):
            if not os.path.isfile(os.path.join(layers.root, included)):
                problems.append((path, line, f'#include "{included}": no such file in the tree'))
                continue
            homes = layers.owners(included)
            for t in owners:
                included_by.setdefault((t, header), set()).update(homes)
            if not homes:
                problems.append((path, line, f'#include "{included}": that header belongs to no '
                                 "target (is its folder missing an add_module call?)"))
            elif not homes & allowed:
                problems.append((path, line, wrong_include(layers, owners, header, included, homes)))
    for name, t in sorted(layers.targets.items()):
        if not t["module"]:
            continue
        cmake, line = add_module_line(layers, t["folder"], name)
        in_headers = included_by.get((name, True), set())
        in_sources = included_by.get((name, False), set())
        for dep in layers.uses[name]:
            if dep not in in_headers | in_sources:
                problems.append((cmake, line, f"{name} declares {dep} but none of its files "
                                 f"includes a header of it: drop the dependency"))
            elif dep in layers.passes[name] and dep not in in_headers:
                problems.append((cmake, line, f"{name} declares {dep} in DEPS but only its .cpp "
                                 "files include it: move it to PRIVATE_DEPS"))
    return problems, checked


def add_module_line(layers, folder, name):
    """The CMakeLists.txt that makes module `name`, and the line of its add_module call."""
    path = os.path.join(folder, "CMakeLists.txt")
    line = 1
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, text in enumerate(f, 1):
                if re.search(r"add_module\s*\(\s*" + re.escape(name) + r"\b", text):
                    line = number
                    break
    except OSError:
        pass
    return layers.relative(path), line


def wrong_include(layers, owners, header, included, homes):
    who = describe(owners)
    reach = set().union(*(layers.reach(t, header) for t in owners)) - owners
    reaches = (f"its dependencies reach {describe(reach)}" if reach
               else "it depends on no other project target")
    text = f'#include "{included}" of {describe(homes)}, which {who} does not depend on ({reaches})'

    if header and any(homes & layers.reach(t, False) for t in owners):
        text = (f'#include "{included}" of {describe(homes)}, which {who} uses only privately: '
                "a header may include only what its module passes on (DEPS), "
                "not its PRIVATE_DEPS")
    return text


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    with open(argv[1]) as f:
        layer_map = json.load(f)
    problems, checked = check(layer_map)
    for path, line, message in problems:
        print(f"{path}:{line}: {message}")
    if problems:
        print(f"layers: {len(problems)} problem(s)")
        return 1
    print(f"layers: the includes of {checked} files follow the declared dependencies")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
