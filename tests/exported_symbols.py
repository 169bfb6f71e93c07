#!/usr/bin/env python3
# Copyright the RX4160A project contributors; licensed under the MIT licence.
"""Compares the dynamic symbols a shared library exports with what its headers declare.

    exported_symbols.py NM driver LIBRARY kprx4160.h
    exported_symbols.py NM visa LIBRARY visa.h testdevice.h

driver: exactly the functions and tables of kprx4160.h. visa: exactly the C functions of visa.h
under the version RXVISA_1, and under RXVISA_TESTING_1 exactly the free functions and the
out-of-line members of TestDevice that rxvisa/testdevice.h declares (its inline members may be
exported too, as a build without optimisation does)."""
import re
import subprocess
import sys


def exported(nm, library):
    """{name: version} of the defined dynamic symbols, C++ names demangled."""
    out = subprocess.run([nm, "-D", "--defined-only", "--with-symbol-versions", library],
                         check=True, capture_output=True, text=True).stdout
    symbols = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 3 or fields[1] in ("A",):
            continue
        name, _, version = fields[2].partition("@")
        symbols[name] = version.lstrip("@")
    mangled = [n for n in symbols if n.startswith("_Z")]
    if mangled:
        names = subprocess.run(["c++filt"], input="\n".join(mangled), check=True,
                               capture_output=True, text=True).stdout.splitlines()
        for raw, readable in zip(mangled, names):
            symbols[readable] = symbols.pop(raw)
    return symbols


def code_of(path):
    """The header without its comments."""
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def compare(what, declared, found):
    missing, extra = sorted(declared - found), sorted(found - declared)
    for name in missing:
        print(f"{what}: declared but not exported: {name}")
    for name in extra:
        print(f"{what}: exported but not declared: {name}")
    print(f"{what}: {len(found)} exported, {len(declared)} declared")
    return not missing and not extra


def check_driver(nm, library, header):
    code = code_of(header)
    declared = set(re.findall(r"_VI_FUNC\s+(kprx4160_\w+)\s*\(", code))
    declared |= set(re.findall(r"extern\s+const\s+ViChar\s*\*\s*const\s+(rx4160_\w+)\s*\[", code))
    return compare("libkprx4160_32", declared, set(exported(nm, library)))


def check_visa(nm, library, visa_header, testing_header):
    symbols = exported(nm, library)
    ok = compare("librxvisa C API", set(re.findall(r"_VI_FUNCC?\s+(vi\w+)\s*\(", code_of(visa_header))),
                 {n for n, v in symbols.items() if v == "RXVISA_1"})
    others = {n for n, v in symbols.items() if v not in ("RXVISA_1", "RXVISA_TESTING_1")}
    ok = compare("librxvisa unversioned", set(), others) and ok

    code = code_of(testing_header)
    body = re.search(r"class TestDevice \{(.*?)\n\};", code, flags=re.S).group(1)
    members = set()
    # Default arguments "= {}" aside, a declaration ends at ";" and follows a ";", "{" or "}".
    for declaration in re.findall(r"[^;{}]*;", body.replace("= {}", "")):
        match = re.search(r"(~?\w+)\s*\([^()]*(\([^()]*\)[^()]*)*\)\s*(const)?\s*;$",
                          declaration.strip())
        if match:
            members.add("TestDevice::" + match.group(1))
    # Members defined in the class are inline: an optimised build emits none of them, a debug
    # build may export them (as weak symbols); they are declared either way.
    inline = {"rxvisa::TestDevice::" + n
              for n in re.findall(r"(~?\w+)\s*\([^()]*\)\s*(?:const)?\s*\{", body)}
    outside = code.replace(body, "")
    free = set(re.findall(r"^(?:ViStatus|void|std::shared_ptr<sim::Device>)\s+(\w+)\(", outside,
                          flags=re.M))
    declared = {"rxvisa::" + n for n in members | free}
    found = set()
    for name, version in symbols.items():
        if version == "RXVISA_TESTING_1":
            found.add(re.sub(r"\[abi:\w+\]", "", name.split("(")[0]))
    return compare("librxvisa test devices", declared, found - (inline - declared)) and ok


def main(argv):
    nm, kind = argv[1], argv[2]
    ok = check_driver(nm, *argv[3:]) if kind == "driver" else check_visa(nm, *argv[3:])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
