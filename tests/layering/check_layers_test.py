#!/usr/bin/env python3
"""Tests of check_layers.py on small made-up trees and layer maps."""

import copy
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def module(folder, deps=(), private=()):
    """A static library made by add_module, as write_layer_map records it."""
    links = list(deps) + list(private)
    interface = list(deps) + [f"$<LINK_ONLY:{p}>" for p in private]
    return {"type": "STATIC_LIBRARY", "module": True, "folder": folder, "files": [],
            "links": links, "interface": interface}


class Tree:
    def __init__(self, files, targets):
        self._dir = tempfile.TemporaryDirectory()
        self.root = self._dir.name
        for path, text in files.items():
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        targets = copy.deepcopy(targets)
        for t in targets.values():
            t["folder"] = os.path.join(self.root, t["folder"])
            t["files"] = [os.path.join(self.root, f) for f in t["files"]]
        self.map = {"source_dir": self.root, "targets": targets}

    def problems(self):
        found, _ = check_layers.check(self.map)
        return [f"{path}:{line}: {message}" for path, line, message in found]

    def close(self):
        self._dir.cleanup()


def layered(files, **targets):
    tree = Tree(files, targets)
    try:
        return tree.problems()
    finally:
        tree.close()


CORE = {"platform/core/object.h": "#pragma once\n", "platform/core/object.cpp": ""}


class IncludesAcrossLayers(unittest.TestCase):
    def test_an_upward_include_in_a_header_is_named_with_its_file_and_line(self):
        files = dict(CORE)
        files["platform/core/log.h"] = '#pragma once\n#include <string>\n#include "framework/core/log.h"\n'
        files["framework/core/log.h"] = '#pragma once\n#include "platform/core/object.h"\n'
        problems = layered(files, platform_core=module("platform/core"),
                           framework_core=module("framework/core", deps=["platform_core"]))
        self.assertEqual(len(problems), 1, problems)
        self.assertTrue(problems[0].startswith(
            'platform/core/log.h:3: #include "framework/core/log.h" of framework_core, '
            "which platform_core does not depend on"), problems[0])

    def test_public_dependencies_are_reached_transitively_private_ones_of_a_dependency_are_not(self):
        files = dict(CORE)
        files["platform/scene/entity.h"] = '#include "platform/core/object.h"\n'
        files["platform/io/files.h"] = ""
        files["platform/io/files.cpp"] = '#include "platform/core/object.h"\n'
        files["framework/core/a.cpp"] = ('#include "platform/core/object.h"\n'
                                         '#include "platform/scene/entity.h"\n'
                                         '#include "platform/io/files.h"\n')
        problems = layered(
            files, platform_core=module("platform/core"),
            platform_scene=module("platform/scene", deps=["platform_core"]),
            platform_io=module("platform/io", private=["platform_core"]),
            framework_core=module("framework/core", private=["platform_scene", "platform_io"]))
        # object.h comes through platform_scene; none through platform_io, whose
        # dependency is private.
        self.assertEqual(problems, [])
        files["framework/core/b.cpp"] = '#include "platform/core/object.h"\n'
        problems = layered(
            files, platform_core=module("platform/core"),
            platform_scene=module("platform/scene", deps=["platform_core"]),
            platform_io=module("platform/io", private=["platform_core"]),
            framework_core=module("framework/core", private=["platform_io"]))
        self.assertTrue(any(p.startswith('framework/core/a.cpp:1: #include "platform/core/object.h"')
                            for p in problems), problems)
        self.assertTrue(any(p.startswith('framework/core/b.cpp:1:') for p in problems), problems)

    def test_a_header_may_not_include_a_private_dependency_but_a_source_may(self):
        files = dict(CORE)
        files["platform/app/window.h"] = '#include "platform/core/object.h"\n'
        files["platform/app/window.cpp"] = '#include "platform/core/object.h"\n'
        problems = layered(files, platform_core=module("platform/core"),
                           platform_app=module("platform/app", private=["platform_core"]))
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("platform/app/window.h:1:", problems[0])
        self.assertIn("PRIVATE_DEPS", problems[0])

    def test_includes_of_missing_headers_and_of_folders_without_a_target_are_problems(self):
        files = dict(CORE)
        files["platform/core/a.cpp"] = ('#include "platform/core/gone.h"\n'
                                        '#include "platform/loose/thing.h"\n'
                                        '#include "object.h"\n#include <platform/sdl.h>\n')
        files["platform/loose/thing.h"] = ""
        problems = layered(files, platform_core=module("platform/core"))
        self.assertEqual(len(problems), 2, problems)
        self.assertIn("platform/core/a.cpp:1:", problems[0])
        self.assertIn("no such file", problems[0])
        self.assertIn("platform/core/a.cpp:2:", problems[1])
        self.assertIn("belongs to no target", problems[1])

    def test_a_test_executable_may_include_what_it_links_and_its_own_folder(self):
        files = dict(CORE)
        files["framework/core/log.h"] = '#include "platform/core/object.h"\n'
        files["tests/framework/core/helper.h"] = ""
        files["tests/framework/core/log_test.cpp"] = ('#include "framework/core/log.h"\n'
                                                      '#include "platform/core/object.h"\n'
                                                      '#include "tests/framework/core/helper.h"\n')
        files["tests/platform/core/other.h"] = ""
        test = {"type": "EXECUTABLE", "module": False, "folder": "tests/framework/core",
                "files": [], "links": ["framework_core"], "interface": []}
        targets = dict(platform_core=module("platform/core"),
                       framework_core=module("framework/core", deps=["platform_core"]),
                       test_framework_core=test)
        self.assertEqual(layered(files, **targets), [])
        files["tests/framework/core/log_test.cpp"] += '#include "tests/platform/core/other.h"\n'
        test_other = {"type": "EXECUTABLE", "module": False, "folder": "tests/platform/core",
                      "files": [], "links": ["platform_core"], "interface": []}
        problems = layered(files, **targets, test_platform_core=test_other)
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("tests/framework/core/log_test.cpp:4:", problems[0])


class DeclaredDependencies(unittest.TestCase):
    def test_a_dependency_nothing_includes_must_be_dropped(self):
        files = dict(CORE)
        files["platform/scene/entity.cpp"] = ""
        files["platform/scene/CMakeLists.txt"] = "\n# scene\nadd_module(platform_scene DEPS platform_core)\n"
        problems = layered(files, platform_core=module("platform/core"),
                           platform_scene=module("platform/scene", deps=["platform_core"]))
        self.assertEqual(len(problems), 1, problems)
        self.assertTrue(problems[0].startswith(
            "platform/scene/CMakeLists.txt:3: platform_scene declares platform_core but"),
            problems[0])

    def test_a_public_dependency_only_sources_include_must_be_private(self):
        files = dict(CORE)
        files["platform/scene/entity.h"] = ""
        files["platform/scene/entity.cpp"] = '#include "platform/core/object.h"\n'
        problems = layered(files, platform_core=module("platform/core"),
                           platform_scene=module("platform/scene", deps=["platform_core"]))
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("move it to PRIVATE_DEPS", problems[0])
        self.assertEqual(layered(files, platform_core=module("platform/core"),
                                 platform_scene=module("platform/scene", private=["platform_core"])),
                         [])


if __name__ == "__main__":
    unittest.main()
