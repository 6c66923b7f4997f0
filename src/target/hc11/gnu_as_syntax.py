#!/usr/bin/env python3
"""Rewrites one of the 68HC11 sources in this folder into the syntax of the GNU
assembler for the 68HC11, so that the images can be built (and their bytes
checked) with binutils as well as with morva-asm. Handles only what these
sources use: column-1 labels, EQU, ORG, '*' comment lines, ';' comments,
$hex numbers and 'c' character constants."""
import os
import re
import subprocess
import sys
import tempfile

DIRECTIVES = ("FCB", "FDB")


def convert(lines):
    out, base, equates, labels = [], None, {}, set()
    for raw in lines:
        line = raw.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("*") and not line[:1].isalnum():
            out.append("; " + line.lstrip("* "))
            continue
        code, _, comment = line.partition(";")
        label = ""
        if code[:1] not in (" ", "\t"):
            label, _, code = code.partition(" ")
        fields = code.split(None, 1)
        op = fields[0].upper() if fields else ""
        operand = fields[1].strip() if len(fields) > 1 else ""
        operand = re.sub(r"'(.)'", lambda m: "0x%02x" % ord(m.group(1)), operand)
        operand = re.sub(r"\$([0-9A-Fa-f]+)", r"0x\1", operand)
        if op == "EQU":
            equates[label] = int(operand, 0)
            out.append("%s = %s" % (label, operand))
            continue
        if op == "ORG":
            value = int(operand, 0)
            if base is None:
                base = value
                out.append(".text")
            else:
                out.append("  .org 0x%x, 0xff" % (value - base))
            if label:
                out.append(label + ":")
            continue
        if label:
            labels.add(label)
            out.append(label + ":")
        # The GNU assembler wants a '*' before a direct-page operand to pick the
        # two-byte form; morva-asm picks it from the value.
        relative = op.startswith("B") and op not in ("BITA", "BITB")
        if op not in DIRECTIVES and (
            (operand in equates and equates[operand] < 0x100)
            or (operand in labels and base is not None and base < 0x100 and not relative)
        ):
            operand = "*" + operand
        if op:
            out.append("  %s %s" % (op.lower(), operand))
    return out

def build(source_path, binary_path):
    """Assembles, links at the first ORG and writes the raw bytes."""
    with open(source_path) as source:
        lines = source.readlines()
    base = next(int(re.sub(r"\$", "0x", l.split()[1]), 0) for l in lines
                if l[:1] in " \t" and len(l.split()) > 1 and l.split()[0].upper() == "ORG")
    with tempfile.TemporaryDirectory() as work:
        gas_source = os.path.join(work, "image.s")
        with open(gas_source, "w") as target:
            target.write("\n".join(convert(lines)) + "\n")
        script = os.path.join(work, "image.ld")
        with open(script, "w") as target:
            target.write("MEMORY { all (rwx) : ORIGIN = 0, LENGTH = 0x10000 }\n"
                         "SECTIONS { .text 0x%x : { *(.text) } > all }\n" % base)
        obj, elf = os.path.join(work, "image.o"), os.path.join(work, "image.elf")
        subprocess.run(["m68hc11-as", "-o", obj, gas_source], check=True)
        subprocess.run(["m68hc11-ld", "-e", "0", "-T", script, "-o", elf, obj], check=True)
        subprocess.run(["m68hc11-objcopy", "-O", "binary", elf, binary_path], check=True)


if __name__ == "__main__":
    build(sys.argv[1], sys.argv[2])
