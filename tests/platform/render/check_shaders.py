#!/usr/bin/env python3
"""Compiles every shader of the GL backend as GLSL 3.30 core and as GLSL ES
3.00 (WebGL 2) with glslangValidator (glslang-tools, installed by
scripts/setup --tests): the shader bodies must stay in the subset both
share, with the header ShaderHeader prepends (read from the source, so the
two cannot drift apart). Each program (kXVertexShader with kXFragmentShader)
is compiled and linked, so their varyings must agree; one with variants
(`#ifdef NAME`, `defined(NAME)`) without any, with each alone and with all
of them. Exits 77 (skipped) without glslangValidator.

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


def variants(bodies):
    """The defines to check a program with: none, each of its variants alone, all."""
    names = sorted({a or b for body in bodies
                    for a, b in re.findall(r"#ifdef (\w+)|defined\((\w+)\)", body)})
    define = lambda chosen: "".join(f"#define {n} 1\n" for n in chosen)
    return [""] + [define([n]) for n in names] + ([define(names)] if len(names) > 1 else [])


def main():
    validator = shutil.which("glslangValidator")
    if not validator:
        print("glslangValidator is not installed (scripts/setup --tests): skipped")
        return 77
    source = open(sys.argv[1]).read()
    shaders = dict(re.findall(r'constexpr const char\* (k\w+Shader) = R"\((.*?)\)";', source, re.S))
    # Programs: each vertex shader with the fragment shader of the same name,
    # compiled and linked together, so that their varyings must agree.
    programs = [(name, name.replace("Vertex", "Fragment")) for name in shaders if "Vertex" in name]
    unpaired = set(shaders) - {name for pair in programs for name in pair}
    if unpaired or any(fragment not in shaders for _, fragment in programs):
        print(f"shaders without their other half: {sorted(unpaired)}")
        return 1
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for dialect, header in headers(source).items():
            for vertex, fragment in programs:
                for defines in variants([shaders[vertex], shaders[fragment]]):
                    paths = []
                    for name, stage in ((vertex, "vert"), (fragment, "frag")):
                        paths.append(os.path.join(folder, f"{name}.{stage}"))
                        with open(paths[-1], "w") as f:
                            f.write(header + defines + shaders[name])
                    run = subprocess.run([validator, "-l"] + paths, capture_output=True, text=True)
                    if run.returncode != 0:
                        failures += 1
                        shown = ", ".join(re.findall(r"#define (\w+)", defines)) or "no variant"
                        print(f"{vertex} + {fragment} ({dialect}, {shown}):\n{run.stdout}")
    print(f"{len(programs)} programs, {failures} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
