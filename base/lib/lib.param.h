// Parameter tables of the base library: the row positions of genParams_
// and sudoParams_, which code all over the libraries reads by position,
// and the internal helpers of the tables.
#ifndef LIB_PARAM_H
#define LIB_PARAM_H

#include "zo.h"

#include <strings.h>

// The rows of genParams_, in their fixed order; the order is an interface.
#define GEN_PARAMS_ROWS(X) \
    X(ZOR_CONFDIR) /* 0 */ \
    X(ZOR_SERVERDIR) /* 1 */ \
    X(ZOR_VORN_DEBUG) /* 2 */ \
    X(ZOR_SORV_DEBUG) /* 3 */ \
    X(ZOR_STRIP_DOMAIN) /* 4 */ \
    X(ZOR_VORN_PORT) /* 5 */ \
    X(ZOR_SORV_PORT) /* 6 */ \
    X(ZOR_LOG_MASK) /* 7 */ \
    X(ZOR_SERVER_HOSTS) /* 8 */ \
    X(ZOR_AFS_CELLNAME) /* 9 */ \
    X(ZOR_KRB_SERVICE) /* 10 */ \
    X(ZOR_KRB_SRVTAB_FILE) /* 11 */ \
    X(ZOR_AUTH) /* 12 */ \
    X(ZOR_USE_HOSTEQUIV) /* 13 */ \
    X(ZOR_ID_PORT) /* 14 */ \
    X(ZOR_DCE_KEYFILE) /* 15 */ \
    X(ZOR_DCE_PRINCIPAL) /* 16 */ \
    X(ZOR_SORV_TIMEOUT) /* 17 */ \
    X(ZOR_API_CONNTIMEOUT) /* 18 */ \
    X(ZOR_API_RECVTIMEOUT) /* 19 */ \
    X(ZOR_AM_OPTIONS) /* 20 */ \
    X(ZOR_TMPDIR) /* 21 */ \
    X(ZOR_LOGDIR) /* 22 */ \
    X(ZOR_CLUSTER_ID) /* 23 */ \
    X(ZOR_DB_HOST) /* 24 */ \
    X(ZOR_EVENT_RECEIVER) /* 25 */ \
    X(ZOR_EVENT_PROGRAM) /* 26 */ \
    X(ZOR_SECUREDIR) /* 27 */ \
    X(ZOR_DHCP_ENV) /* 28 */ \
    X(ZOR_SYMBOLIC_LINK) /* 29 */ \
    X(ZOR_MASTER_LIST) /* 30 */ \
    X(ZOR_MLS_LOG) /* 31 */ \
    X(ZOR_ULDB_DOMAIN) /* 32 */ \
    X(ZOR_ENABLE_CSA) /* 33 */ \
    X(ZOR_INTERACTIVE_STDERR) /* 34 */ \
    X(ZOR_USER_DOMAIN) /* 35 */ \
    X(ZOR_LOG_MASK_WIN) /* 36 */ \
    X(ZOR_USE_PWM) /* 37 */ \
    X(ZOR_FL_NON_PRIVILEGED_PORTS) /* 38 */ \
    X(ZOR_GET_CONF) /* 39 */ \
    X(ZOR_GETCONF_MAX) /* 40 */ \
    X(ZOR_SECURE_COMM) /* 41 */ \
    X(ZOR_DEBUG_VORN) /* 42 */ \
    X(ZOR_TIME_VORN) /* 43 */ \
    X(ZOR_RSH) /* 44 */ \
    X(ZOR_STRICT_CHECKING) /* 45 */ \
    X(ZOR_FL_ALLOW_ADDRESS_MAPPING) /* 46 */ \
    X(ZOR_HOST_NET_FILTER) /* 47 */ \
    X(ZOR_DT_CLUSTER_WINDOW) /* 48 */ \
    X(ZOR_DT_CLUSTER_EVALUATE_INTERVAL) /* 49 */ \
    X(ZOR_NON_PRIVILEGED_PORTS) /* 50 */ \
    X(ZOR_USE_PWD_WIN) /* 51 */ \
    X(ZOR_LOGDIR_USE_WIN_REG) /* 52 */ \
    X(ZOR_SLURM_TMPDIR) /* 53 */ \
    X(ZOR_HOST_CACHE_DISABLE) /* 54 */ \
    X(ZOR_SHIFT_JIS_INPUT) /* 55 */ \
    X(VOQ_CONFDIR) /* 56 */ \
    X(VOQ_SERVERDIR) /* 57 */ \
    X(VOQ_VORN_DEBUG) /* 58 */ \
    X(VOQ_STRIP_DOMAIN) /* 59 */ \
    X(VOQ_VORN_PORT) /* 60 */ \
    X(VOQ_LOG_MASK) /* 61 */ \
    X(VOQ_MASTER_LIST) /* 62 */ \
    X(VOQ_VORN_CONNTIMEOUT) /* 63 */ \
    X(VOQ_VORN_RECVTIMEOUT) /* 64 */ \
    X(VOQ_TMPDIR) /* 65 */ \
    X(VOQ_LOGDIR) /* 66 */ \
    X(VOQ_CLUSTER_ID) /* 67 */ \
    X(VOQ_GET_CONF) /* 68 */ \
    X(VOQ_GETCONF_MAX) /* 69 */ \
    X(VOQ_DEBUG_VORN) /* 70 */ \
    X(VOQ_TIME_VORN) /* 71 */ \
    X(VOQ_PREFERRED_IP_MASK) /* 72 */ \
    X(VOQ_ZOR_CONFDIR) /* 73 */ \
    X(VOQ_ZOR_ENVDIR) /* 74 */ \
    X(VOQ_HOST_CACHE_DISABLE) /* 75 */ \
    X(VOQ_RSH) /* 76 */ \
    X(ZOR_DUALSTACK_PREFER_IPV6) /* 77 */ \
    X(ZOR_HOST_CACHE_PTTL) /* 78 */ \
    X(ZOR_HOST_CACHE_NTTL) /* 79 */ \
    X(VOQ_DUALSTACK_PREFER_IPV6) /* 80 */ \
    X(VOQ_HOST_CACHE_PTTL) /* 81 */ \
    X(VOQ_HOST_CACHE_NTTL) /* 82 */ \
    X(ZOR_LINUX_LEGACY_ACCT) /* 83 */ \
    X(VOQ_DHCP_ENV) /* 84 */ \
    X(VOQ_ENABLE_SUPPORT_IPV6) /* 85 */ \
    X(ZOR_ENABLE_SUPPORT_IPV6) /* 86 */ \
    X(ZOR_DT_CLUSTER_DISPATCH_WINDOW_ENH) /* 87 */ \
    X(ZOR_VOQ_ENVDIR) /* 88 */ \
    X(ZOR_UNIT_FOR_LIMITS) /* 89 */ \
    X(SIMU_LARGE_MEMINFO_FILE) /* 90 */ \
    X(SIMU_LARGE_FOSKINFO_MULTIPLIED_BY) /* 91 */ \
    X(ZOR_GETPASSWD_RETRY_COUNT) /* 92 */ \
    X(VOQ_LOGDIR_USE_WIN_REG) /* 93 */ \
    X(ZOR_LOAD_USER_PROFILE) /* 94 */ \
    X(ZOR_IO_TIMEOUT) /* 95 */ \
    X(ZOR_VORN_API_NTRIES) /* 96 */ \
    X(VOQ_SIMPLIFIED_WEM) /* 97 */ \
    X(ZOR_DULM_PORT_RANGE) /* 98 */ \
    X(VOQ_PREDEFINED_RESOURCES) /* 99 */ \
    X(ZOR_ENABLE_VOQ) /* 100 */ \
    X(ZOR_STRICT_RESREQ) /* 101 */ \
    X(VOQ_EXEC_PASSWORD_CIPHER) /* 102 */ \
    X(ZOR_EXEC_PASSWORD_CIPHER) /* 103 */ \
    X(VOQ_ENABLE_AUTO_DAEMON_SHUTDOWN) /* 104 */ \
    X(DAEMON_SHUTDOWN_DELAY) /* 105 */ \
    X(ZOR_CRAY_PS_CLIENT) /* 106 */ \
    X(VOQ_LOGFILE_OWNER) /* 107 */ \
    X(ZOR_LOGFILE_OWNER) /* 108 */ \
    X(VOQ_TMPDIR_USE_WIN_REG) /* 109 */ \
    X(ZOR_TMPDIR_USE_WIN_REG) /* 110 */ \
    X(ZOR_SIMULATION) /* 111 */ \
    X(ZOR_JOB_PROC_CHKINTERVAL) /* 112 */ \
    X(ZOR_SIMU_DISABLE_AUTODNS) /* 113 */ \
    X(ZUK_UPPERCASE_DOMAIN_NAME) /* 114 */ \
    X(ZOR_SAVE_OLD_FORMAT_PASSWD) /* 115 */ \
    X(ZOR_PASSWD_DIR) /* 116 */ \
    X(ZOR_REMOTE_COPY_CMD) /* 117 */ \
    X(ZOR_FOSK_LINUX_ENHANCE) /* 118 */ \
    X(ZOR_WINDOWS_HOST_TYPES) /* 119 */ \
    X(ZOR_FOSK_REDHAT_LINUX_ENHANCE) /* 120 */ \
    X(ZOR_REG_HOSTCACHE) /* 121 */ \
    X(ZUK_SHAREDIR) /* 122 */ \
    X(ZOR_NON_SHARED_SERVERS) /* 123 */ \
    X(ZOR_GD_CONFDIR) /* 124 */ \
    X(ZOR_OSKRA_INSTALL_DIR) /* 125 */ \
    X(ZOR_GD_TIMEOUT) /* 126 */ \
    X(ZOR_PROCESS_TRACKING) /* 127 */ \
    X(ZOR_LINUX_CGROUP_ACCT) /* 128 */ \
    X(ZOR_WIN_USE_THREAD_TOKEN) /* 129 */ \
    X(ZOR_GETPWNAM_RETRY) /* 130 */ \
    X(ZUK_RESOURCE_ENFORCE) /* 131 */ \
    X(ZUK_FANOUT_TIMEOUT_PER_LAYER) /* 132 */ \
    X(VOQ_WORKDIR) /* 133 */ \
    X(ZUK_CGROUP_MEM_INCLUDE_CACHE) /* 134 */ \
    X(ZUK_CGROUP_MEMSWAP_USAGE) /* 135 */ \
    X(ZOR_FL_TCP_KEEPALIVE) /* 136 */ \
    X(ZOR_REG_FLOAT_HOSTS) /* 137 */ \
    X(ZOR_ENABLE_TMP_UNIT) /* 138 */ \
    X(ZOR_CALL_VORN_WITH_TCP) /* 139 */ \
    X(ZOR_DNS_CACHE_FLUSH_INTERVAL) /* 140 */ \
    X(ZOR_DNS_CACHE) /* 141 */ \
    X(ZOR_UDP_PORT_RANGE) /* 142 */ \
    X(ZOR_EXT_SERVERDIR) /* 143 */ \
    X(ZOR_MQ_BROKER_HOSTS) /* 144 */ \
    X(MQTT_BROKER_HOST) /* 145 */ \
    X(MQTT_BROKER_PORT) /* 146 */ \
    X(ZOR_IMAGE_INFO_EXPIRE_INTERVAL) /* 147 */ \
    X(ZOR_EXT_DISPLAY_UNROUNDED) /* 148 */ \
    X(SIMU_LARGE_MAXMEM) /* 149 */ \
    X(SIMU_LARGE_MAXTMP) /* 150 */ \
    X(SIMU_LARGE_MAXMEM_MULTIPLIED_BY) /* 151 */ \
    X(SIMU_LARGE_MAXTMP_MULTIPLIED_BY) /* 152 */ \
    X(ZOR_GPU_AUTOCONFIG) /* 153 */

enum genParamsRow {
#define GP_ENUM_ROW(name) GP_##name,
    GEN_PARAMS_ROWS(GP_ENUM_ROW)
#undef GP_ENUM_ROW
    GP_NROWS
};
static_assert(GP_NROWS == 154, "genParams_ has 154 rows");

// The rows of sudoParams_, read only from the root-owned sudoers file.
#define SUDO_PARAMS_ROWS(X) \
    X(ZOR_STARTUP_USERS) \
    X(ZOR_STARTUP_PATH) \
    X(ZUK_PRE_POST_EXEC_USER) \
    X(ZOR_OSTRIK_USER) \
    X(ZOR_TRIVAK_USER) \
    X(ZOR_TRIVAK_KEY) \
    X(ZOR_LOAD_PLUGINS) \
    X(ZUK_PRE_POST_EXEC_LABEL) \
    X(VOQ_STARTUP_USERS) \
    X(VOQ_STARTUP_PATH) \
    X(ZOR_AUDIT_ENABLE) \
    X(ZOR_AUDIT_DIR) \
    X(ZOR_VOQ_ADMIN_USER) \
    X(ZOR_VOQ_ADMIN_PASSWD) \
    X(VOQ_STARTUP_ALTERNATE_PATHS) \
    X(ZUK_IMPERSONATION_USERS)

enum sudoParamsRow {
#define SP_ENUM_ROW(name) SP_##name,
    SUDO_PARAMS_ROWS(SP_ENUM_ROW)
#undef SP_ENUM_ROW
    SP_NROWS
};
static_assert(SP_NROWS == 16, "sudoParams_ has 16 rows");

// Each table has its rows plus the end row whose name is NULL.
extern struct config_param genParams_[GP_NROWS + 1];
extern struct config_param sudoParams_[SP_NROWS + 1];

// The eleven VOQ_ keys that zor.conf may set, NULL-terminated.
extern const char *const zor_voq_params[];

// Temporary directory of the process: ZOR_TMPDIR when it is a directory,
// else "/tmp"; fixed at the first call.
const char *getTempDir_(void);

// Aligns one pair on demand: the active side (the VOQ row while the
// integration is on, else the ZOR row) wins and fills the other.
void alignActivePair_(int zorRow, int voqRow);

// The value of a genParams_ row as it stands (NULL when unset).
inline const char *paramValue_(int row)
{
    return genParams_[row].paramValue;
}

// Whether a genParams_ row is set to a non-empty value.
inline bool paramHasValue_(int row)
{
    const char *v = genParams_[row].paramValue;
    return v != NULL && *v != '\0';
}

// Whether a genParams_ switch row is "y" or "Y".
inline bool paramIsYes_(int row)
{
    const char *v = genParams_[row].paramValue;
    return v != NULL && strcasecmp(v, "Y") == 0;
}

#endif
