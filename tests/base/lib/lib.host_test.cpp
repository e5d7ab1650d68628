#include <gtest/gtest.h>

#include "lib.host.h"

TEST(EqualHost, CaseAndDomainQualifiedForms)
{
    static const struct {
        const char *a, *b;
        int want;
    } cases[] = {
        {"hostA", "hostA", 1},
        {"hostA", "HOSTa", 1},
        {"hostA", "hostA.example.com", 1},
        {"HOSTA.example.com", "hosta", 1},
        {"hostA.example.com", "hostA.example.org", 0},
        {"hostA", "hostAB", 0},
        {"hostAB", "hostA", 0},
        {"hostA", "host", 0},
        {"hostA", NULL, 0},
        {NULL, NULL, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(equalHost_(c.a, c.b), c.want) << (c.a ? c.a : "NULL") << " " << (c.b ? c.b : "NULL");
}
