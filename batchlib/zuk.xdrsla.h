// Whole-reply decoders of the job-group list and of the service classes,
// whose reply ends with a guaranteed pool reply matched back to them.
#ifndef ZUK_XDRSLA_H
#define ZUK_XDRSLA_H

#include "lib.xdr.h"
#include "zuk.h"

#define JGRP_TEXT4_VERSION 17
#define JGRP_MORE_VERSION 19
#define SLA_GOAL_INT_VERSION 15
#define SLA_CONTROL_VERSION 17
#define SLA_CONTROL_EXT_VERSION 18
#define SLA_MORE_VERSION 19
#define SLA_TEXT4_VERSION 24
#define SLA_CONTROL_TEXT_VERSION 30
#define SLA_GOAL_GUARANTEE 3

struct jgrpListEnt {
    char *text1, *text2, *text3, *text4;
    int counters[8];
    int moreInts[6];
    int moreInt;   // 2147483647 from a peer below version 19
};

struct slaGoal {
    char *goalText;
    int type;
    int goalInt3;
    int goalInts[3];
    int goalInt7;   // goal types 1 and 2 only
};

struct slaControl {
    char *name;
    char *text2;
    int ctrlInts[3];
    char *text3;
};

struct slaControlExt {
    int extInts[2];
    char *extText;
};

struct slaGuarantee {
    char *poolName;
    int poolKind;
    char *poolText3;
    int guarInts[3];
    char *allocHosts;
};

struct serviceClass {
    char *name;
    float classFloat1;
    int numGoals;
    struct slaGoal *goals;
    char *classText1, *classText2, *classText3;
    float classFloat2;
    int classInts[8];
    int moreInts[6];
    int localField;           // does not travel
    char *ctrlText;           // the control's second string, owned by it
    struct slaControl *control;
    struct slaControlExt *controlExt;
    char *classText4;
    int classInt;
    int numGuarantees;
    struct slaGuarantee *guarantees;
};

struct jgrpListEnt *xdr_jgrplist(XDR *xdrs, int *count, ZORHeader *hdr);
struct serviceClass *xdr_serviceClasses(XDR *xdrs, int *count, ZORHeader *hdr);
int xdr_decodeSLActrl(XDR *xdrs, int numClasses, struct serviceClass *classes, ZORHeader *hdr);
bool_t xdr_slaControlExt(XDR *xdrs, struct slaControlExt *ext, ZORHeader *hdr);
void fillInGuarPoolInfo(struct serviceClass *classes, int numClasses, struct guaranteedResourcePoolEnt *pools,
                        int numPools);

#endif
