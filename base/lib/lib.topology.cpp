// Host topology trees: typed nodes (host, NUMA, socket, cache, core, PU,
// devices) with keyed typed attributes, built on a growable array. Trees
// own their children and string values; filter, duplicate and trim build
// new trees and leave the source untouched.
#include "zo.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib.misc.h"

// ---- Growable arrays ---------------------------------------------------------

int xarray_init(xarray *array, int step, int objSize, int (*initFn)(void *), int (*finiFn)(void *))
{
    array->numObjs = 0;
    array->capacity = 0;
    array->step = step > 0 ? step : XARRAY_STEP;
    array->objSize = objSize;
    array->objs = NULL;
    array->initFn = initFn;
    array->finiFn = finiFn;
    return 0;
}

int xarray_increase_capacity(xarray *array)
{
    size_t want = (size_t)array->capacity + (size_t)array->step;
    void *grown = realloc(array->objs, want * (size_t)array->objSize);
    if (grown == NULL)
        return XTREE_ENOMEM;
    array->objs = grown;
    array->capacity = (int)want;
    return 0;
}

static void *slotAt(const xarray *array, int n)
{
    return (char *)array->objs + (size_t)n * (size_t)array->objSize;
}

int xarray_new_obj(xarray *array, void **obj)
{
    if (array->numObjs >= array->capacity) {
        int rc = xarray_increase_capacity(array);
        if (rc < 0)
            return rc;
    }
    void *slot = slotAt(array, array->numObjs);
    if (array->initFn != NULL) {
        int rc = array->initFn(slot);
        if (rc < 0)
            return rc;
    }
    array->numObjs++;
    *obj = slot;
    return 0;
}

int xarray_add_obj(xarray *array, const void *obj)
{
    if (array->numObjs >= array->capacity) {
        int rc = xarray_increase_capacity(array);
        if (rc < 0)
            return rc;
    }
    memcpy(slotAt(array, array->numObjs), obj, (size_t)array->objSize);
    array->numObjs++;
    return 0;
}

int xarray_kill_objs(xarray *array)
{
    for (int i = 0; i < array->numObjs; i++)
        array->finiFn(slotAt(array, i));
    return 0;
}

int xarray_fini(xarray *array)
{
    if (array == NULL)
        return 0;
    if (array->objs != NULL && array->finiFn != NULL)
        xarray_kill_objs(array);
    free(array->objs);
    array->objs = NULL;
    array->numObjs = 0;
    array->capacity = 0;
    return 0;
}

// Finalises and forgets the last object (a child that trimming dropped).
static void dropLastObject(xarray *array)
{
    if (array->numObjs <= 0)
        return;
    array->numObjs--;
    if (array->finiFn != NULL)
        array->finiFn(slotAt(array, array->numObjs));
}

// ---- Attributes and values ---------------------------------------------------

int xattr_init(xattr *attr)
{
    attr->key = 0;
    attr->value.type = XDATA_UNKNOWN;
    attr->value.data.l = 0;
    return 0;
}

int xattr_fini(xattr *attr)
{
    if (attr->value.type == XDATA_STRING) {
        free(attr->value.data.s);
        attr->value.data.s = NULL;
    }
    return 0;
}

int xdata_va_assign(xdata *value, int type, va_list ap)
{
    value->type = type;
    switch (type) {
    case XDATA_INT:
        value->data.i = va_arg(ap, int);
        break;
    case XDATA_UINT:
        value->data.u = va_arg(ap, unsigned int);
        break;
    case XDATA_FLOAT:
        value->data.f = (float)va_arg(ap, double);
        break;
    case XDATA_LONG64:
        value->data.l = va_arg(ap, int64_t);
        break;
    case XDATA_STRING: {
        const char *text = va_arg(ap, const char *);
        value->data.s = text != NULL ? strdup(text) : NULL;
        break;
    }
    default:
        break;
    }
    return 0;
}

static int attrInit(void *obj)
{
    return xattr_init((xattr *)obj);
}

static int attrFini(void *obj)
{
    return xattr_fini((xattr *)obj);
}

xattr *xtree_get_attr(xnode *node, int key)
{
    if (node == NULL)
        return NULL;
    for (int i = 0; i < node->attrs.numObjs; i++) {
        xattr *attr = (xattr *)slotAt(&node->attrs, i);
        if (attr->key == key)
            return attr;
    }
    return NULL;
}

xattr *xtree_nth_attr(xnode *node, int n)
{
    if (node == NULL || n < 0 || n >= node->attrs.numObjs)
        return NULL;
    return (xattr *)slotAt(&node->attrs, n);
}

int xtree_new_attr(xnode *node, int key, int type, ...)
{
    xattr *attr = xtree_get_attr(node, key);
    if (attr == NULL) {
        void *slot;
        int rc = xarray_new_obj(&node->attrs, &slot);
        if (rc < 0)
            return rc;
        attr = (xattr *)slot;
        attr->key = key;
    } else {
        xattr_fini(attr);
    }
    va_list ap;
    va_start(ap, type);
    xdata_va_assign(&attr->value, type, ap);
    va_end(ap);
    return 0;
}

void xattr_copy(xnode *dest, const xnode *src)
{
    if (src == NULL)
        return;
    dest->type = src->type;
    dest->index = src->index;
    for (int i = 0; i < src->attrs.numObjs; i++) {
        const xattr *from = (const xattr *)slotAt(&src->attrs, i);
        void *slot;
        if (xarray_new_obj(&dest->attrs, &slot) < 0)
            return;
        xattr *to = (xattr *)slot;
        to->key = from->key;
        to->value = from->value;
        if (from->value.type == XDATA_STRING && from->value.data.s != NULL)
            to->value.data.s = putstr_(from->value.data.s);
    }
}

static const char *const attrKeyNames[] = {
    NULL, "Name", "Flags", "Cache Size", "Node Memory", "Node Used Memory", "L", "Bind Enable",
    "Node in-use",
};

static const char *const nodeTypeNames[] = {
    NULL, "Cluster", "Host", "NUMA", "Socket", "Cache", "core", "PU", "Group", "Bridge", "PCI Device",
};

static const char *tableName(const char *const *names, int count, int n)
{
    return n >= 1 && n < count ? names[n] : "UNKNOWN";
}

const char *xtree_attrKey2Name(int key)
{
    return tableName(attrKeyNames, (int)(sizeof attrKeyNames / sizeof *attrKeyNames), key);
}

const char *xtree_objType2Name(int type)
{
    return tableName(nodeTypeNames, (int)(sizeof nodeTypeNames / sizeof *nodeTypeNames), type);
}

// ---- Nodes -------------------------------------------------------------------

static int childInit(void *obj)
{
    return xtree_new((xnode **)obj);
}

static int childFini(void *obj)
{
    return xtree_kill((xnode **)obj);
}

int xtree_init(xnode *node)
{
    node->type = 0;
    node->index = 0;
    xarray_init(&node->attrs, XARRAY_STEP, (int)sizeof(xattr), attrInit, attrFini);
    xarray_init(&node->children, XARRAY_STEP, (int)sizeof(xnode *), childInit, childFini);
    return 0;
}

int xtree_new(xnode **slot)
{
    xnode *node = (xnode *)malloc(sizeof *node);
    if (node == NULL)
        return XTREE_ENOMEM;
    xtree_init(node);
    *slot = node;
    return 0;
}

int xtree_fini(xnode *node)
{
    if (node == NULL)
        return 0;
    xarray_fini(&node->children);
    xarray_fini(&node->attrs);
    return 0;
}

int xtree_kill(xnode **slot)
{
    if (*slot == NULL)
        return 0;
    xtree_fini(*slot);
    free(*slot);
    *slot = NULL;
    return 0;
}

void xtree_destroy(xnode *node)
{
    if (node == NULL)
        return;
    xtree_fini(node);
    free(node);
}

int xtree_new_child(xnode *node, xnode **child)
{
    void *slot;
    int rc = xarray_new_obj(&node->children, &slot);
    if (rc < 0)
        return rc;
    *child = *(xnode **)slot;
    return 0;
}

int xtree_add_child(xnode *node, xnode *child)
{
    return xarray_add_obj(&node->children, &child);
}

xnode *xtree_nth_child(xnode *node, int n)
{
    if (node == NULL || n < 0 || n >= node->children.numObjs)
        return NULL;
    return *(xnode **)slotAt(&node->children, n);
}

// ---- Lookups and walks -------------------------------------------------------

xnode *xtree_getSpecificNode(xnode *root, int n, int type)
{
    if (root == NULL)
        return NULL;
    for (int i = 0; i < root->children.numObjs; i++) {
        xnode *child = xtree_nth_child(root, i);
        if (child->type == type) {
            if (i == n)
                return child;
            continue;
        }
        if (child->type > type)
            return NULL;
        xnode *found = xtree_getSpecificNode(child, n, type);
        if (found != NULL)
            return found;
    }
    return NULL;
}

int xtree_getNodeAmt(xnode *node, int type)
{
    if (node == NULL)
        return 0;
    int count = 0;
    for (int i = 0; i < node->children.numObjs; i++) {
        xnode *child = xtree_nth_child(node, i);
        count += child->type == type ? 1 : xtree_getNodeAmt(child, type);
    }
    return count;
}

int xtree_traverse(xnode *node, int (*fn)(xnode *))
{
    if (node == NULL)
        return -1;
    if (fn != NULL)
        fn(node);
    for (int i = 0; i < node->children.numObjs; i++)
        xtree_traverse(xtree_nth_child(node, i), fn);
    return 0;
}

int xtree_traverse_backRoot(xnode *node, int arg, int (*fn)(xnode *, int))
{
    if (node == NULL)
        return -1;
    for (int i = 0; i < node->children.numObjs; i++)
        xtree_traverse_backRoot(xtree_nth_child(node, i), arg, fn);
    if (fn != NULL)
        fn(node, arg);
    return 0;
}

float xnode_get_mem(xnode *node)
{
    xattr *attr = xtree_get_attr(node, XATTR_MEM);
    return attr != NULL && attr->value.type == XDATA_FLOAT ? attr->value.data.f : 0.0f;
}

int inCpuList(int cpu, unsigned short *cpus, int numCpus)
{
    if (numCpus == XTREE_ALL_CPUS)
        return 1;
    for (int i = 0; i < numCpus; i++) {
        if (cpus[i] == cpu)
            return 1;
    }
    return 0;
}

// ---- Comparison ----------------------------------------------------------------

#define XTREE_MEM_TOLERANCE 0.00001

int xtree_compare(xnode *a, xnode *b)
{
    if (a == NULL && b == NULL)
        return 0;
    if (a == NULL || b == NULL)
        return 1;
    if (a->type != b->type || a->index != b->index ||
        a->children.numObjs != b->children.numObjs)
        return 1;
    if (a->type == XNODE_HOST || a->type == XNODE_NUMA) {
        double ma = xnode_get_mem(a), mb = xnode_get_mem(b);
        if (fabs(mb - ma) > XTREE_MEM_TOLERANCE * fabs(mb))
            return 1;
    }
    for (int i = 0; i < a->children.numObjs; i++) {
        xnode *ca = xtree_nth_child(a, i), *cb = xtree_nth_child(b, i);
        if (ca->type != cb->type || ca->index != cb->index || xtree_compare(ca, cb) != 0)
            return 1;
    }
    return 0;
}

// ---- Filtering, copying and trimming -----------------------------------------

int xtree_ignoreObj(int type)
{
    switch (type) {
    case XNODE_HOST:
    case XNODE_NUMA:
    case XNODE_SOCKET:
    case XNODE_CORE:
    case XNODE_PU:
        return 0;
    default:
        return 1;
    }
}

int xtree_setNode(xnode *dest, xnode *src)
{
    if (dest == NULL || src == NULL)
        return -1;
    if (src->type != XNODE_HOST && !xtree_ignoreObj(src->type)) {
        xnode *child;
        if (xtree_new_child(dest, &child) < 0)
            return -1;
        xattr_copy(child, src);
        dest = child;
    }
    for (int i = 0; i < src->children.numObjs; i++) {
        if (xtree_setNode(dest, xtree_nth_child(src, i)) < 0)
            return -1;
    }
    return 0;
}

xnode *xtree_filter(xnode *root)
{
    xnode *copy;
    if (root == NULL || xtree_new(&copy) < 0)
        return NULL;
    xattr_copy(copy, root);
    xtree_setNode(copy, root);
    return copy;
}

void xnode_copy(xnode *dest, xnode *src)
{
    xattr_copy(dest, src);
    for (int i = 0; i < src->children.numObjs; i++) {
        xnode *child;
        if (xtree_new_child(dest, &child) < 0)
            return;
        xnode_copy(child, xtree_nth_child(src, i));
    }
}

xnode *xtree_duplicate(xnode *root)
{
    xnode *copy;
    if (root == NULL || xtree_new(&copy) < 0)
        return NULL;
    xnode_copy(copy, root);
    return copy;
}

int xnode_trim(xnode *dest, xnode *src, unsigned short *cpus, int numCpus)
{
    if (src == NULL)
        return 0;
    int kept = 0;
    for (int i = 0; i < src->children.numObjs; i++) {
        xnode *from = xtree_nth_child(src, i);
        if (from->type == XNODE_PU && !inCpuList(from->index, cpus, numCpus))
            continue;
        xnode *child;
        if (xtree_new_child(dest, &child) < 0)
            return -1;
        int rc = xnode_trim(child, from, cpus, numCpus);
        if (rc > 0) {
            kept++;
            continue;
        }
        dropLastObject(&dest->children);
        if (rc < 0)
            return -1;
    }
    if (src->type == XNODE_PU)
        kept++;
    if (kept > 0)
        xattr_copy(dest, src);
    return kept;
}

xnode *xtree_trim(xnode *root, unsigned short *cpus, int numCpus)
{
    xnode *copy;
    if (root == NULL || xtree_new(&copy) < 0)
        return NULL;
    int kept = xnode_trim(copy, root, cpus, numCpus);
    if (kept < 0) {
        xtree_destroy(copy);
        return NULL;
    }
    if (kept == 0)
        xattr_copy(copy, root);
    return copy;
}

// ---- Text forms ----------------------------------------------------------------

#define XTREE_MEM_CEILING 9.223372e18
#define XTREE_PU_TEXT_STEP 512

static int clampUnit(int unit)
{
    return unit >= 0 && unit <= ZO_UNIT_MAX ? unit : 0;
}

char *format_mem(xnode *node, int unit, char buf[32], int total)
{
    xattr *attr = xtree_get_attr(node, total ? XATTR_MEM : XATTR_USED_MEM);
    float value = attr != NULL && attr->value.type == XDATA_FLOAT ? attr->value.data.f : 0.0f;
    int u = clampUnit(unit);

    if (!(value > 0) || value >= XTREE_MEM_CEILING) {
        snprintf(buf, 32, "0%c", ZOR_UNIT_C[u]);
    } else if (u == 0) {
        snprintf(buf, 32, "%ldM", (long)value);
    } else {
        float scaled;
        int outUnit;
        adjScaledFloat2Float(value, u, &scaled, &outUnit);
        snprintf(buf, 32, "%g%c", (double)scaled, ZOR_UNIT_C[clampUnit(outUnit)]);
    }
    return buf;
}

char *format_pu(xnode *node, char **text, int markInUse)
{
    if (node == NULL)
        return NULL;
    std::string out;
    out.reserve(XTREE_PU_TEXT_STEP);
    xnode *last = NULL;
    for (int i = 0; i < node->children.numObjs; i++) {
        xnode *pu = xtree_nth_child(node, i);
        last = pu;
        if (pu->type != XNODE_PU)
            continue;
        xattr *inUse = markInUse ? xtree_get_attr(pu, XATTR_INUSE) : NULL;
        if (inUse != NULL && inUse->value.data.i == 1)
            out += '*';
        out += std::to_string(pu->index);
        out += ' ';
    }
    if (last != NULL && last->type == XNODE_PU && !out.empty())
        out.pop_back();
    char *result = strdup(out.c_str());
    *text = result;
    return result;
}

static bool firstChildIsPu(xnode *node)
{
    xnode *first = xtree_nth_child(node, 0);
    return first != NULL && first->type == XNODE_PU;
}

void print_attr(xnode *node, int depth, xprintOptions *opt)
{
    if (node == NULL || opt == NULL)
        return;
    int type = node->type;
    if (type != XNODE_HOST && type != XNODE_NUMA && type != XNODE_SOCKET && type != XNODE_CORE)
        return;

    int indent = depth * 4 + opt->indent;
    bool detail = (opt->flags & XPRINT_DETAIL) != 0;
    const char *name = xtree_objType2Name(type);
    char *pus = NULL;
    if (firstChildIsPu(node))
        format_pu(node, &pus, detail);
    const char *puText = pus != NULL ? pus : "";
    char totalBuf[32], usedBuf[32];
    const char *total = format_mem(node, opt->unit, totalBuf, 1);
    const char *used = format_mem(node, opt->unit, usedBuf, 0);
    if (*total == '\0')
        total = "-";
    if (*used == '\0')
        used = "-";
    char number[16] = "";
    if (detail)
        snprintf(number, sizeof number, "%d", node->index);

    switch (type) {
    case XNODE_HOST: {
        const char *hostText =
            (opt->flags & XPRINT_HOST_TEXT) && opt->text != NULL ? opt->text : "";
        if (pus == NULL)
            printf("%*s%s[%s] %s\n", indent, "", name, total, hostText);
        else
            printf("%*s%s[%s](%s) %s\n", indent, "", name, total, puText, hostText);
        break;
    }
    case XNODE_NUMA:
        if (pus == NULL && !detail)
            printf("%*s%s[%d: %s]\n", indent, "", name, node->index, total);
        else if (pus == NULL)
            printf("%*s%s[%d: %s / %s]\n", indent, "", name, node->index, used, total);
        else if (!detail)
            printf("%*s%s[%d: %s] (%s)\n", indent, "", name, node->index, total, puText);
        else
            printf("%*s%s[%d: %s / %s] (%s)\n", indent, "", name, node->index, used, total, puText);
        break;
    case XNODE_SOCKET:
        if (pus == NULL)
            printf("%*s%s%s\n", indent, "", name, number);
        else
            printf("%*s%s%s (%s)\n", indent, "", name, number, puText);
        break;
    default:
        if (pus == NULL)
            printf("%*s%s%s\n", indent, "", name, number);
        else
            printf("%*s%s%s(%s)\n", indent, "", name, number, puText);
        break;
    }
    free(pus);
}

void xtree_print(xnode *node, int depth, xprintOptions *opt)
{
    if (node == NULL)
        return;
    print_attr(node, depth, opt);
    for (int i = 0; i < node->children.numObjs; i++) {
        xnode *child = xtree_nth_child(node, i);
        if (child->type == XNODE_PU)
            break;
        if (child->type == XNODE_CORE)
            print_attr(child, depth + 1, opt);
        else if (child->type == XNODE_CACHE)
            xtree_print(child, depth, opt);
        else
            xtree_print(child, depth + 1, opt);
    }
}

void dumpHostTopology(xnode *node, int level)
{
    if (node == NULL)
        return;
    const char *name = xtree_objType2Name(node->type);
    if (node->type == XNODE_PCIDEV) {
        xattr *busId = xtree_get_attr(node, XATTR_GPU_BUSID);
        const char *text = busId != NULL && busId->value.type == XDATA_STRING &&
                                   busId->value.data.s != NULL
                               ? busId->value.data.s
                               : "UNKOWN";
        zo_syslog(LOG_DEBUG2, "%s: level-%d %s, GPU busid = %s", "dumpHostTopology", level, name,
                  text);
    } else if (xattr *gpus = xtree_get_attr(node, XATTR_AVAIL_GPUS)) {
        zo_syslog(LOG_DEBUG2, "%s: level-%d %s, avail gpus = %d", "dumpHostTopology", level, name,
                  gpus->value.data.i);
    } else {
        zo_syslog(LOG_DEBUG2, "%s: level-%d %s", "dumpHostTopology", level, name);
    }
    for (int i = 0; i < node->children.numObjs; i++)
        dumpHostTopology(xtree_nth_child(node, i), level + 1);
}
