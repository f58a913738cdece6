#!/usr/bin/env python3
"""Compiles every shader of the GL backend as GLSL 3.30 core and as GLSL ES
3.00 (WebGL 2) with glslangValidator (glslang-tools, installed by
scripts/setup --tests): the shader bodies must stay in the subset both
share, with the header ShaderHeader prepends (read from the source, so the
two cannot drift apart). The mesh program is checked with and without its
SHADOWS variant. Exits 77 (skipped) without glslangValidator.

    check_shaders.py platform/render/gl_render_backend.cpp
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile


def headers(source):
    body = re.search(r"std::string ShaderHeader\(bool desktop\) \{(.*?)\n\}", source, re.S).group(1)
    desktop, es = re.search(r'return desktop \? (".*?")\s*:\s*((?:"[^"]*"\s*)+);', body, re.S).groups()
    unquote = lambda text: "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', text)).replace("\\n", "\n")
    return {"core": unquote(desktop), "es": unquote(es)}


def main():
    validator = shutil.which("glslangValidator")
    if not validator:
        print("glslangValidator is not installed (scripts/setup --tests): skipped")
        return 77
    source = open(sys.argv[1]).read()
    shaders = re.findall(r'constexpr const char\* (k\w+Shader) = R"\((.*?)\)";', source, re.S)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for dialect, header in headers(source).items():
            for name, body in shaders:
                stage = "vert" if "Vertex" in name else "frag"
                for defines in ([""] + (["#define SHADOWS 1\n"] if "Mesh" in name else [])):
                    path = os.path.join(folder, f"{name}.{stage}")
                    with open(path, "w") as f:
                        f.write(header + defines + body)
                    run = subprocess.run([validator, path], capture_output=True, text=True)
                    if run.returncode != 0:
                        failures += 1
                        print(f"{name} ({dialect}{', shadows' if defines else ''}):\n{run.stdout}")
    print(f"{len(shaders)} shaders, {failures} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
