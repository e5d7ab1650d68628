#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "zuk.h"
#include "heap_text.h"

TEST(DisplayValues, FrequencyUnits)
{
    struct {
        const char *khz;
        const char *text;
    } cases[] = {
        {"2400000", "2.40 GHz"}, {"999", "999.00 KHz"},  {"1000", "1.00 MHz"},
        {"0", ""},               {"-5", ""},             {"5000000000000", "5000.00 THz"},
        {"abc", ""},             {NULL, "0.00 GHz"},
    };
    for (auto &c : cases)
        EXPECT_EQ(take(convertFrequency(c.khz)), c.text) << (c.khz ? c.khz : "null");
}

TEST(DisplayValues, MemoryInTheConfiguredUnit)
{
    int saved = unifiedUnit;
    float value = -1;
    char unit = 'x';
    unifiedUnit = -1;
    converMem(3000, &value, &unit);
    EXPECT_EQ(value, 3000.0f);
    EXPECT_EQ(unit, 'K');
    unifiedUnit = 0;
    converMem(3000, &value, &unit);
    EXPECT_EQ(unit, 'K');

    unifiedUnit = 2;    // amounts counted in MB
    converMem(3000, &value, &unit);
    EXPECT_FLOAT_EQ(value, 2.9f);
    EXPECT_EQ(unit, 'G');
    converMem(512, &value, &unit);
    EXPECT_FLOAT_EQ(value, 512.0f);
    EXPECT_EQ(unit, 'M');
    unifiedUnit = saved;
}

TEST(DisplayValues, BatchBuiltInResourcesAppended)
{
    zoInfo *info = (zoInfo *)calloc(1, sizeof(zoInfo));
    info->nRes = 1;
    info->resTable = (resItem *)calloc(1, sizeof(resItem));
    strcpy(info->resTable[0].name, "mem");
    addBatchBuiltInResource(info);
    ASSERT_EQ(info->nRes, 3);
    EXPECT_STREQ(info->resTable[0].name, "mem");
    const resItem &slots = info->resTable[1], &maxslots = info->resTable[2];
    EXPECT_STREQ(slots.name, "slots");
    EXPECT_STREQ(slots.description, "Unused slots of host(batch built-in resource)");
    EXPECT_EQ(slots.valueType, 1);
    EXPECT_EQ(slots.orderType, 1);
    EXPECT_EQ(slots.flags, 7);
    EXPECT_EQ(slots.interval, 0);
    EXPECT_STREQ(maxslots.name, "maxslots");
    EXPECT_STREQ(maxslots.description, "Maximum slots of host(batch built-in resource)");
    EXPECT_EQ(maxslots.flags, 261);
    addBatchBuiltInResource(info);
    EXPECT_EQ(info->nRes, 5);
    EXPECT_STREQ(info->resTable[4].name, "maxslots");
    addBatchBuiltInResource(NULL);
    free(info->resTable);
    free(info);
}

TEST(DisplayValues, DateTextsUseTheFixedLayouts)
{
    time_t t = 86400 * 365;
    char *text = getDateFormatString(t, 5);
    EXPECT_STREQ(text, i18n_ctime(zo_catd, 5, &t));
    EXPECT_EQ(getDateFormatString(t, 6), text);
}

TEST(ContainerImages, ExpandVariableReferences)
{
    const char *var = "ZUK_CONTAINER_IMAGE";
    struct {
        const char *text;
        const char *expanded;     // NULL: the text itself comes back
    } cases[] = {
        {"${ZUK_CONTAINER_IMAGE}:1", "ubuntu:1"},
        {"$ZUK_CONTAINER_IMAGE:1", "ubuntu:1"},
        {"$ZUK_CONTAINER_IMAGE_x", "ubuntu_x"},
        {"$ZUK_CONTAINER_IMAGEx", NULL},
        {"a/$ZUK_CONTAINER_IMAGE/${ZUK_CONTAINER_IMAGE}", "a/ubuntu/ubuntu"},
        {"$ZUK_CONTAINER_IMAGEx${ZUK_CONTAINER_IMAGE}", "$ZUK_CONTAINER_IMAGExubuntu"},
        {"plain", NULL},
        {"${ZUK_CONTAINER_IMAGE", NULL},
    };
    for (auto &c : cases) {
        char *text = strdup(c.text);
        char *got = expandEnvStr(text, var, "ubuntu");
        if (c.expanded == NULL) {
            EXPECT_EQ(got, text) << c.text;
        } else {
            ASSERT_NE(got, text) << c.text;
            EXPECT_STREQ(got, c.expanded) << c.text;
            free(got);
        }
        free(text);
    }
    char text[] = "$A";
    EXPECT_EQ(expandEnvStr(text, NULL, "v"), text);
    EXPECT_EQ(expandEnvStr(text, "A", NULL), text);
    EXPECT_EQ(expandEnvStr(text, "A.B", "v"), nullptr);
}

TEST(ContainerImages, ImageNameAndTag)
{
    struct {
        const char *format;
        const char *value;
        const char *image;
        const char *tag;
    } cases[] = {
        {"reg:5000/app", NULL, "reg:5000/app", NULL},
        {"app:1.2", NULL, "app", "1.2"},
        {"app:", NULL, "app", NULL},
        {"app", NULL, "app", NULL},
        {"${ZUK_CONTAINER_IMAGE}", "reg:5000/img:7", "reg:5000/img", "7"},
        {"$ZUK_CONTAINER_IMAGE:latest", "ubuntu", "ubuntu", "latest"},
    };
    for (auto &c : cases) {
        char *image = (char *)"x", *tag = (char *)"x";
        parseDockerImgFmt(c.format, c.value, &image, &tag);
        EXPECT_STREQ(image, c.image) << c.format;
        if (c.tag == NULL)
            EXPECT_EQ(tag, nullptr) << c.format;
        else
            EXPECT_STREQ(tag, c.tag) << c.format;
        free(image);
        free(tag);
    }
    char *image = (char *)"x", *tag = (char *)"x";
    parseDockerImgFmt("", "v", &image, &tag);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(tag, nullptr);
    tag = (char *)"x";
    parseDockerImgFmt("app", "v", NULL, &tag);
    EXPECT_EQ(tag, nullptr);
}
