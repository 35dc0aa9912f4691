#!/usr/bin/env python3
"""Runs readers_bench and states each XML reader as a ratio to pugixml's
own load and walk of the same document (XmlReader/<name> against
Pugixml/<name>), and the JSON reader as a ratio to nlohmann-json's own
parse (JsonReader/<name> against Nlohmann/<name>); CPU time, medians of
the repetitions."""
import json
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: reader_ratios.py PATH/readers_bench [benchmark options]")
    command = [sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=5",
               "--benchmark_report_aggregates_only=true"] + sys.argv[2:]
    report = json.loads(subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout)
    medians = {}
    for run in report["benchmarks"]:
        if run.get("aggregate_name") == "median":
            medians[run["run_name"]] = (run["cpu_time"], run["time_unit"])
    for name, (cpu, unit) in sorted(medians.items()):
        print(f"{name:<28} {cpu:12.1f} {unit} CPU (median of 5)")
    pairs = {"XmlReader/": ("Pugixml/", "pugixml load and walk"), "JsonReader/": ("Nlohmann/", "nlohmann-json parse")}
    for name, (cpu, unit) in sorted(medians.items()):
        prefix = name.split("/", 1)[0] + "/"
        if prefix not in pairs:
            continue
        document = name.split("/", 1)[1]
        baseline_prefix, baseline_name = pairs[prefix]
        baseline = medians.get(baseline_prefix + document)
        if baseline and baseline[1] == unit and baseline[0] > 0:
            print(f"reader / {baseline_name}, {document}: {cpu / baseline[0]:.2f}")


if __name__ == "__main__":
    main()
