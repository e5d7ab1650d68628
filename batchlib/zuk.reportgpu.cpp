// GPU parts of the long report: the per-host GPU usage block of a finished
// job, with the energy of each GPU added into the caller's sum.
#include "zuk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

static const size_t GPU_LINE_SIZE = 256;
static const size_t ENERGY_PREFIX = 17;  // "Energy Consumed: "

static std::vector<std::string> split(const std::string &text, char at)
{
    std::vector<std::string> pieces;
    size_t from = 0;
    while (from <= text.size()) {
        size_t to = text.find(at, from);
        if (to == std::string::npos)
            to = text.size();
        if (to > from)
            pieces.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return pieces;
}

// One line of the block, cut to the line buffer like every other.
static void prtGpuLine(const std::string &indent, const std::string &text, const char *sep, const char *end)
{
    char buf[GPU_LINE_SIZE];
    snprintf(buf, sizeof(buf), "%s%s%s%s", indent.c_str(), text.c_str(), sep, end);
    prtLine(buf);
}

void prtGPUInfo(const char *indent, const char *value, double *energy)
{
    if (indent == NULL || value == NULL || energy == NULL)
        return;
    bool formatted = !unFormatSig;
    std::string first = formatted ? std::string(indent) + "    " : "";
    std::string second = formatted ? first + "    " : "";
    const char *sep = formatted ? "" : ";";
    const char *end = formatted ? "\n" : " ";

    const char *dash = strchr(value, '-');
    if (dash != NULL) {
        static const char *const unknown[] = {
            "Total Execution Time: -", "Energy Consumed: -", "SM Utilization (%): -",
            "Memory Utilization (%): -", "Max GPU Memory Used: -",
        };
        for (const std::string &id : split(std::string(value, (size_t)(dash - value)), ',')) {
            prtGpuLine(first, "GPU ID: " + id, sep, end);
            for (const char *metric : unknown)
                prtGpuLine(second, metric, sep, end);
            if (formatted)
                prtLine("\n");
        }
        return;
    }
    for (const std::string &entry : split(value, ';')) {
        size_t mark = entry.find('#');
        prtGpuLine(first, entry.substr(0, mark), sep, end);
        if (mark != std::string::npos) {
            for (const std::string &metric : split(entry.substr(mark + 1), '!')) {
                prtGpuLine(second, metric, sep, end);
                if (metric.compare(0, 6, "Energy") == 0 && metric.size() > ENERGY_PREFIX)
                    *energy += atof(metric.c_str() + ENERGY_PREFIX);
            }
        }
        if (formatted)
            prtLine("\n");
    }
    if (formatted)
        prtLine("\n");
}
