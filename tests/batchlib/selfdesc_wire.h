// Self-described record bytes from the independent Python writer of the
// test peers (tests/peers/selfdesc.py).
#ifndef SELFDESC_WIRE_H
#define SELFDESC_WIRE_H

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

// The bytes of each (type, JSON record) pair, from one run of the writer.
inline std::vector<std::string> selfdescBytes(const std::vector<std::pair<std::string, std::string>> &records)
{
    std::string cmd = std::string("python3 ") + TEST_PEERS_DIR + "/selfdesc.py write";
    for (const auto &r : records)
        cmd += " " + r.first + " " + testsupport::shellQuote(r.second);
    std::string hex = testsupport::run(cmd);
    std::vector<std::string> out(1);
    for (size_t i = 0; i < hex.size(); i++) {
        if (hex[i] == '\n') {
            out.emplace_back();
        } else if (i + 1 < hex.size()) {
            out.back() += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
            i++;
        }
    }
    out.resize(records.size());
    return out;
}

#endif
