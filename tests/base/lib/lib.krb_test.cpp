// The forwarded ticket of the remote execution client against MIT's
// Kerberos libraries and a real KDC on 127.0.0.1; xxd turns the variable
// back into bytes and klist reads them as a credential cache.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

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

// Where the dynamic loader finds a system library of the given file name.
static std::string systemLibrary(const char *name)
{
    void *handle = dlopen(name, RTLD_NOW);
    struct link_map *map = NULL;
    std::string path = handle != NULL && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 ? map->l_name : "";
    if (handle != NULL)
        dlclose(handle);
    return path;
}

// libkrb5support and libk5crypto need not stand beside libkrb5: its own
// dependencies bring them. A directory with only libcom_err and libkrb5
// loads, and the ticket of a real KDC is forwarded through it.
TEST(TicketForwarding, DirectoryWithOnlyTheRequiredLibraries)
{
    expectInChild([] {
        testsupport::TempDir libs;
        for (const char *lib : {"libcom_err.so.2", "libkrb5.so.3"}) {
            std::string real = systemLibrary(lib);
            ASSERT_FALSE(real.empty()) << lib;
            ASSERT_EQ(symlink(real.c_str(), libs.file(lib).c_str()), 0) << lib;
        }
        ASSERT_EQ(base_krb5Init_real(libs.path().c_str()), 0);
        EXPECT_EQ(zor_krb5_handle.loaded, 1);
        EXPECT_EQ(zor_krb5_handle.lib[LIB_KRB5SUPPORT], nullptr);
        EXPECT_EQ(zor_krb5_handle.lib[LIB_K5CRYPTO], nullptr);
        EXPECT_NE(zor_krb5_handle.lib[LIB_COM_ERR], nullptr);
        EXPECT_NE(zor_krb5_handle.lib[LIB_KRB5], nullptr);
        EXPECT_EQ(base_krb5_unload(), 0);

        Kdc kdc;
        ASSERT_TRUE(kdc.ok());
        ASSERT_TRUE(kdc.kinit("user", ""));
        setenv("KRB5CCNAME", kdc.cache("user").c_str(), 1);
        ASSERT_EQ(base_krb5Init(("/nonexistent;" + libs.path()).c_str()), 0);
        EXPECT_EQ(base_setTGTdataenv(), 0);
        const char *hex = getenv("ZOR_ENCODED_TGT_DATA");
        ASSERT_NE(hex, nullptr);
        std::string file = kdc.dir().file("forwarded");
        testsupport::run("printf %s " + testsupport::shellQuote(hex) + " | xxd -r -p > " + testsupport::shellQuote(file));
        std::string list = kdc.klist("FILE:" + file);
        EXPECT_NE(list.find("krbtgt/TEST.REALM@TEST.REALM"), std::string::npos) << list;
        EXPECT_NE(list.find("u1@TEST.REALM"), std::string::npos) << list;
        base_krb5_unload();
    });
}
