// Self-described record bytes from the independent Python writer of the
// test peers (tests/peers/selfdesc.py).
#ifndef SELFDESC_WIRE_H
#define SELFDESC_WIRE_H

#include <string>

#include "test_support.h"

inline std::string selfdescBytes(const std::string &type, const std::string &json)
{
    std::string hex = testsupport::run(std::string("python3 ") + TEST_PEERS_DIR + "/selfdesc.py write " + type +
                                       " " + testsupport::shellQuote(json));
    std::string out;
    for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\n'; i += 2)
        out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
    return out;
}

#endif
