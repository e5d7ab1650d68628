// The forwarded ticket of the remote execution client against MIT's
// Kerberos libraries and a real KDC on 127.0.0.1; xxd turns the variable
// back into bytes and klist reads them as a credential cache.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.krb.h"
#include "lib.rex.h"
#include "peers/kdc_peer.h"
#include "test_support.h"

using peers::Kdc;
using peers::ticketLeftovers;
using testsupport::expectInChild;

TEST(TicketForwarding, HexadecimalText)
{
    char bytes[] = {0x0a, (char)0xff, 0x10};
    struct lenData d = {3, bytes};
    char *text = base_GetTGTEncoded(&d);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "0AFF10");
    free(text);
    struct lenData none = {0, NULL};
    text = base_GetTGTEncoded(&none);
    EXPECT_STREQ(text, "");
    free(text);
}

TEST(TicketForwarding, TicketOfARealKdcIntoTheEnvironment)
{
    expectInChild([] {
        // Leftovers are counted only in a /tmp of the child's own.
        const bool ownTmp = peers::privateTmp();
        Kdc kdc;
        ASSERT_TRUE(kdc.ok());
        ASSERT_TRUE(kdc.kinit("user", ""));
        setenv("KRB5CCNAME", kdc.cache("user").c_str(), 1);
        int before = ticketLeftovers();
        EXPECT_EQ(base_krb5Init("/nonexistent;/also/not"), 0);
        EXPECT_EQ(base_krb5Init(NULL), 1);
        setenv("ZOR_ENCODED_TGT_DATA", "stale", 1);
        EXPECT_EQ(base_setTGTdataenv(), 0);
        const char *hex = getenv("ZOR_ENCODED_TGT_DATA");
        ASSERT_NE(hex, nullptr);
        EXPECT_EQ(strspn(hex, "0123456789ABCDEF"), strlen(hex));
        if (ownTmp) {
            EXPECT_EQ(ticketLeftovers(), before);
        }
        std::string file = kdc.dir().file("forwarded");
        testsupport::run("printf %s " + std::string(hex) + " | xxd -r -p > " + testsupport::shellQuote(file));
        std::string list = kdc.klist("FILE:" + file);
        EXPECT_NE(list.find("krbtgt/TEST.REALM@TEST.REALM"), std::string::npos) << list;
        EXPECT_NE(list.find("u1@TEST.REALM"), std::string::npos) << list;

        // Without a ticket the variable stays unset.
        testsupport::run("KRB5CCNAME=" + testsupport::shellQuote(kdc.cache("user")) + " kdestroy >/dev/null 2>&1");
        EXPECT_EQ(base_setTGTdataenv(), 0);
        EXPECT_EQ(getenv("ZOR_ENCODED_TGT_DATA"), nullptr);
        if (ownTmp) {
            EXPECT_EQ(ticketLeftovers(), before);
        }
        EXPECT_EQ(base_krb5_unload(), 0);
        EXPECT_EQ(zor_krb5_handle.loaded, 0);
    });
}
