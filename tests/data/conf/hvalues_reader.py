# Reads the first Parameters block of a parameters file the way the batch
# library documents its horizontal syntax and prints the values as JSON.
import json
import sys

KEYS = ["ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON", "ZETA", "ETA",
        "DEFAULT_RESREQ_ORDER", "THETA", "IOTA"]
EXEMPT = {"RES_REQ", "RES_SELECT", "NETWORK_REQ", "RESUME_COND", "STOP_COND",
          "DEFAULT_RESREQ_ORDER", "RUV_REQ"}

values = {}
inside = False
for raw in open(sys.argv[1]):
    line = raw.rstrip("\n")
    words = line.split()
    if not words:
        continue
    if not inside:
        inside = words[0].lower() == "begin"
        continue
    if words[0].lower() == "end":
        break
    key = words[0].split("=", 1)[0]
    if "=" not in line:
        continue
    value = line.split("=", 1)[1].lstrip(" ")
    if not value:
        continue
    if value.startswith("("):
        value = value[1:]
        if ")" in value:
            value = value[:value.rindex(")")]
    if key not in EXEMPT:
        start = 0
        while True:
            blank = value.find(" ", start)
            if blank < 0:
                break
            if blank - start > 4094:
                value = value[:start + 4095]
                break
            start = blank + 1
    match = [k for k in KEYS if k.lower() == key.lower()]
    if match:
        values[match[0]] = "" if value == "-" else value
print(json.dumps(values, sort_keys=True))
