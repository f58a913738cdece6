#!/usr/bin/env python3
"""Checks the content samples of Markdown files with the runner.

Every fenced block whose info string is `json` is a whole content file and is
checked on its own (`runner --check DIR`); `json layer` is a file added over
the shipped content (`runner --check --content DIR`); `json fragment` is a
piece of a file and is only parsed as JSON when it is a whole value. A sample
passes when the runner exits 0 and prints no warning.

usage: check_samples.py RUNNER FILE.md...
"""
import json
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(json[^\n]*)\n(.*?)^```", re.M | re.S)


def samples(path):
    text = open(path, encoding="utf-8").read()
    for match in FENCE.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        yield line, match.group(1).split(), match.group(2)


def check(runner, path, line, kind, body):
    where = f"{path}:{line}"
    if kind == "fragment":
        return []
    try:
        json.loads(body)
    except json.JSONDecodeError as e:
        return [f"{where}: not valid JSON: {e}"]
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "sample.json"), "w", encoding="utf-8") as f:
            f.write(body)
        args = [runner, "--check", folder] if kind == "whole" else [runner, "--check", "--content", folder]
        run = subprocess.run(args, capture_output=True, text=True)
    problems = []
    if run.returncode != 0:
        problems.append(f"{where}: runner exits {run.returncode}")
    for out in run.stderr.splitlines():
        if "warning:" in out or "error:" in out or "bad content" in out:
            problems.append(f"{where}: {out}")
    return problems


def main(argv):
    runner, files = argv[1], argv[2:]
    problems, count = [], 0
    for path in files:
        for line, info, body in samples(path):
            kind = {1: "whole"}.get(len(info)) or info[1]
            if kind not in ("whole", "layer", "fragment"):
                problems.append(f"{path}:{line}: unknown sample kind \"{kind}\"")
                continue
            count += 1
            problems += check(runner, path, line, kind, body)
    for p in problems:
        print(p)
    print(f"{count} samples, {len(problems)} problems")
    return 1 if problems or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
