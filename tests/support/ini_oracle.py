#!/usr/bin/env python3
"""Reads a profile file with Python's configparser ('=' the only delimiter)
and prints section, key and value of every entry in file order, one per
line, separated by tabs. Fails on a key that stands twice in a section
(matched without regard to case)."""
import configparser
import sys


def parser(keep_case):
    p = configparser.ConfigParser(delimiters=("=",), interpolation=None, strict=True,
                                  empty_lines_in_values=False, default_section="\x00")
    if keep_case:
        p.optionxform = str
    return p


def main():
    with open(sys.argv[1], encoding="latin-1", newline=None) as f:
        text = f.read()
    parser(False).read_string(text)
    p = parser(True)
    p.read_string(text)
    for section in p.sections():
        for key, value in p.items(section, raw=True):
            print(f"{section}\t{key}\t{value}")


if __name__ == "__main__":
    main()
