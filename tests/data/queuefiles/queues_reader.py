# Reads every Queue section of a queue file the way the batch library
# documents its horizontal block syntax (KEY = value lines between
# "Begin Queue" and "End Queue"; "#" starts a comment line; a later line
# of a key replaces an earlier one; "-" is an empty value; a value opened
# with "(" loses it and its last ")") and prints, as JSON, one object of
# key values per section in file order.
import json
import sys

sections = []
current = None
for raw in open(sys.argv[1]):
    line = raw.strip()
    if not line or line.startswith("#"):
        continue
    words = line.split()
    if current is None:
        if len(words) >= 2 and words[0].lower() == "begin" and words[1].lower() == "queue":
            current = {}
        continue
    if words[0].lower() == "end":
        sections.append(current)
        current = None
        continue
    if "=" not in line:
        continue
    key, value = line.split("=", 1)
    key = key.strip()
    value = value.strip()
    if not value:
        continue
    if value.startswith("("):
        value = value[1:]
        if ")" in value:
            value = value[:value.rindex(")")]
    current[key] = "" if value == "-" else value
print(json.dumps(sections, sort_keys=True))
