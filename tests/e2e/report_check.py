#!/usr/bin/env python3
"""Reads a JSON event stream or a JUnit document that a test run wrote and
prints what a CI server takes from it, one item a line, text in JSON string
form. Exits with 1 when the input does not parse.

usage: report_check.py json|junit FILE
"""
import json
import sys
import xml.etree.ElementTree as ElementTree


def show(text):
    return json.dumps(text, ensure_ascii=True)


def check_json(data):
    # Strict, as JSON readers are: every byte must be UTF-8.
    try:
        lines = data.decode("utf-8").split("\n")
    except UnicodeDecodeError as error:
        print(f"the stream is not UTF-8: {error}")
        return 1
    if lines[-1] != "":
        print("the stream does not end with a line feed")
        return 1
    for number, line in enumerate(lines[:-1], 1):
        try:
            event = json.loads(line)
        except ValueError:
            print(f"line {number} is not JSON: {show(line)}")
            return 1
        fields = [str(event.get("type")), str(event.get("event"))]
        for key in ("name", "stdout", "message"):
            if key in event:
                fields.append(f"{key}={show(event[key])}")
        print(" ".join(fields))
    return 0


def check_junit(data):
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError as error:
        print(f"not well-formed: {error}")
        return 1
    for suite in root.iter("testsuite"):
        counts = " ".join(f"{key}={suite.get(key)}" for key in ("tests", "failures", "skipped"))
        print(f"testsuite {counts}")
    for case in root.iter("testcase"):
        print(f"testcase classname={show(case.get('classname'))} name={show(case.get('name'))}")
        for failure in case.iter("failure"):
            print(f"  failure type={show(failure.get('type'))} message={show(failure.get('message'))}")
        out = case.find("system-out")
        if out is not None:
            print(f"  system-out {show(out.text or '')}")
    return 0


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as report:
        data = report.read()
    return check_json(data) if mode == "json" else check_junit(data)


if __name__ == "__main__":
    sys.exit(main())
