// The pending reason table: every code the master batch daemon attaches to a
// pending job, with its sentence, its host category and its count of
// scheduling objects. Lookups walk the table or use a hash built on first
// use; a cluster's customised texts from the query head take precedence.
#include "zuk.h"
#include "zuk.pendreason.h"
#include "lib.table.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

static const char invalidParams[] = "%s: The input parameters are invalid.";

hTab *reasonMsgTab = NULL;
hTab *rsrcMsgTab = NULL;

// In table order; codes are not sorted, and 6701 occurs twice (the earlier
// row wins everywhere). The all-zero row ends the table.
static struct pendMsgEnt pendMsg[] = {
    {1, "New job is waiting for scheduling", 0, 0},
    {2, "Job has a specified start time", 0, 0},
    {3, "Job dependency condition not satisfied", 0, 0},
    {4, "Dependency condition invalid or never satisfied", 0, 0},
    {5, "Migrating job is waiting for rescheduling", 0, 0},
    {6, "Job's pre-exec command exited with non-zero status", 0, 0},
    {7, "Unable to access job file", 0, 1},
    {8, "Unable to set job's environment variables", 0, 1},
    {9, "Unable to determine job's home/working directories", 0, 1},
    {10, "Unable to open job's I/O buffers", 0, 1},
    {11, "Job execution initialization failed", 0, 1},
    {12, "Unable to copy restarting job's checkpoint files", 0, 1},
    {13, "The schedule of the job is postponed for a while", 0, 0},
    {14, "Waiting for rescheduling after switching queue", 0, 0},
    {15, "Event is rejected by sulnard due to syntax error", 0, 0},
    {16, "Qorvanel feature is not enabled", 0, 0},
    {17, "Failed to get user password", 0, 1},
    {18, "Failed to logon user with password", 0, 1},
    {19, "Waiting for rescheduling after parameters have been changed", 0, 0},
    {20, "Time event is invalid", 0, 0},
    {21, "Job time event expired", 0, 0},
    {23, "Requeue the job for the next run", 0, 0},
    {24, "Waiting for the next time event", 0, 0},
    {25, "The parent group is held", 0, 0},
    {26, "The parent group is inactive", 0, 0},
    {27, "Dependency conditions satisfied, waiting for scheduling", 0, 0},
    {28, "Remote clusters are unreachable", 0, 0},
    {29, "SNDJOBS_TO queue rejected by remote cluster(s)", 0, 0},
    {30, "Waiting for remote scheduling session", 0, 0},
    {31, "Waiting for allocation replies from remote cluster(s)", 0, 0},
    {32, "Job forwarded to a remote cluster", 0, 0},
    {33, "Job running remotely is in a zombie state", 0, 0},
    {34, "Job's enforced user group share account not selected", 0, 0},
    {35, "System is unable to schedule the job", 0, 0},
    {36, "The parent group has just been released", 0, 0},
    {37, "Job has been run since the parent group was active", 0, 0},
    {38, "Job array has reached its running element limit", 0, 3},
    {39, "Checkpoint directory is invalid", 0, 0},
    {41, "Optimum number of running jobs for SLA has been reached, or the SLA is currently releasing the resource", 0, 0},
    {49, "Job is waiting for advance reservation to become active", 0, 0},
    {301, "The queue is inactivated by the administrator", 0, 0},
    {302, "The queue is inactivated by its time windows", 0, 0},
    {303, "The queue has reached its job slot limit", 0, 3},
    {314, "The queue has not enough job slots for the parallel job", 0, 0},
    {304, "User has reached the per-user job slot limit of the queue", 0, 3},
    {305, "Not enough per-user job slots of the queue for the parallel job", 0, 0},
    {306, "The queue's pre-exec command exited with non-zero status", 0, 0},
    {307, "Job was not accepted by the NQS host", 0, 0},
    {308, "Unable to send the job to an NQS host", 0, 0},
    {309, "Unable to contact NQS host", 0, 0},
    {310, "System is not ready for scheduling after reconfiguration", 0, 0},
    {311, "Requeued job is waiting for rescheduling", 3, 0},
    {312, "Not enough hosts to meet the job's spanning requirement", 4, 0},
    {313, "Not enough hosts to meet the queue's spanning requirement", 4, 0},
    {315, "Job will not finish before queue's run window is closed", 0, 0},
    {316, "Job no longer satisfies queue TASKLIMIT/JOB_SIZE_LIST configuration", 0, 3},
    {317, "Job requeued due to plug-in failure", 0, 0},
    {318, "Job is waiting for lease to be signed", 0, 0},
    {319, "Job is waiting for scheduling due to SLOT_SHARE configured in queue", 0, 0},
    {320, "The user does not have permission on the queue to forward jobs to remote hosts and clusters", 0, 1},
    {601, "The user has reached his/her job slot limit", 0, 3},
    {602, "One of the user's groups has reached its job slot limit", 0, 3},
    {603, "The user has not enough job slots for the parallel job", 0, 0},
    {604, "One of user's groups has not enough job slots for the parallel job", 0, 0},
    {605, "Waiting for scheduling after resumed by administrator or user", 0, 0},
    {607, "Job was suspended by the user while pending", 0, 0},
    {610, "Job was suspended by ZOR admin or root while pending", 0, 0},
    {611, "Requested label is not valid", 0, 0},
    {612, "Requested label is above user allowed range", 0, 0},
    {613, "Requested label rejected by /etc/rhost.conf", 0, 0},
    {614, "Requested label doesn't dominate current label", 0, 0},
    {615, "Requested label problem", 0, 0},
    {608, "Unable to determine user account for execution", 0, 1},
    {609, "The user has no permission to run the job on remote host/cluster", 0, 0},
    {1001, "Job's resource requirements not satisfied", 2, 0},
    {1002, "Job's requirement for exclusive execution not satisfied", 3, 0},
    {1003, "Higher or equal priority jobs suspended by host load", 0, 0},
    {1004, "Job failed to compete with other jobs on host partition", 0, 0},
    {1005, "Unable to get the PID of the restarting job", 0, 1},
    {1006, "Unable to lock host for exclusively executing the job", 0, 1},
    {1007, "Cleaning up zombie job", 0, 1},
    {1008, "Can't run jobs submitted by root", 0, 1},
    {1009, "Job will not finish on the host before queue's run window is closed", 3, 0},
    {1010, "Job will not finish on the host before job's termination deadline", 3, 0},
    {1011, "The specified first execution host is not eligible for this job at this time", 0, 0},
    {1301, "Closed by ZOR administrator", 1, 0},
    {1302, "Host is locked by ZOR administrator", 1, 0},
    {1303, "Not enough job slot(s)", 4, 0},
    {1304, "Dispatch windows closed", 1, 0},
    {1305, "Job slot limit reached", 3, 0},
    {1306, "Queue's per-CPU job slot limit reached", 3, 3},
    {1307, "Queue's per-host job slot limit reached", 3, 3},
    {1308, "User's per-CPU job slot limit reached", 3, 3},
    {1324, "User group's per-CPU job slot limit reached", 3, 3},
    {1309, "Host's per-user job slot limit reached", 3, 3},
    {1310, "Not usable to the queue", 2, 0},
    {1311, "Not specified in job submission", 2, 0},
    {1312, "User has no access to the host partition", 2, 0},
    {1313, "There is no such user account", 0, 1},
    {1314, "Just started a job recently", 3, 0},
    {1315, "Load information unavailable", 1, 0},
    {1316, "VORN is unreachable now", 1, 0},
    {1318, "Queue's resource requirements not satisfied", 0, 0},
    {1319, "Not the same type as the submission host", 2, 0},
    {1320, "Not enough processors to meet the job's spanning requirement", 4, 0},
    {1321, "Not enough processors to meet the queue's spanning requirement", 4, 0},
    {1322, "Running an exclusive job", 3, 0},
    {1327, "Host is locked by master VORN", 1, 0},
    {1601, "Unable to reach slave batch server", 1, 0},
    {1602, "Number of jobs exceeds quota", 0, 0},
    {1603, "Failed in talking to server to start the job", 0, 1},
    {1604, "Failed in receiving the reply from server when starting the job", 0, 1},
    {1605, "Unable to allocate memory to run job", 0, 1},
    {1606, "Unable to fork process to run job", 0, 1},
    {1607, "Unable to communicate with job process", 0, 0},
    {1608, "Slave batch server failed to accept job", 0, 0},
    {1610, "Failed to restart job from last checkpoint", 0, 1},
    {1612, "halvend failed to write data into the events file", 0, 1},
    {2001, "Load threshold reached", 3, 0},
    {2301, "Queue's requirements for resource reservation not satisfied", 4, 0},
    {2601, "Job's requirements for resource reservation not satisfied", 4, 1},
    {1325, "Bad host name, host group name or cluster name", 2, 0},
    {1326, "Host or host group is not used by the queue", 0, 0},
    {1328, "Not enough reserved job slots at this time for specified reservation ID", 0, 0},
    {2901, "Remote job not recognized by remote cluster, waiting for rescheduling", 0, 0},
    {2902, "Remote import limit reached, waiting for rescheduling", 0, 0},
    {2903, "Remote schedule time reached, waiting for rescheduling", 0, 0},
    {2904, "Remote pre-exec retry limit reached, waiting for rescheduling", 0, 0},
    {2905, "Remote queue is closed", 0, 0},
    {2906, "Remote queue is inactive", 0, 0},
    {2907, "Remote queue is congested", 0, 0},
    {2908, "Remote queue is disconnected", 0, 0},
    {2909, "Remote queue is not configured to accept jobs from this cluster", 0, 0},
    {2910, "Job's termination time exceeds the job creation time on remote cluster", 0, 0},
    {2911, "Permission denied on the execution cluster", 0, 0},
    {2912, "Required number of tasks for job cannot be satisfied by the remote cluster", 0, 0},
    {2913, "User is not defined in the fairshare policy of the remote queue", 0, 0},
    {2914, "Remote queue is a non-interactive queue", 0, 0},
    {2915, "Remote queue is an interactive-only queue", 0, 0},
    {2916, "Required maximum number of tasks for job is less than the minimum number of tasks defined on the remote queue", 0, 0},
    {2917, "Required resource limit for job exceeds that of the remote queue", 0, 0},
    {2918, "Job's resource requirements do not match with those of the remote queue", 0, 0},
    {2919, "Job failed to be created on the remote cluster", 0, 0},
    {2920, "Job is requeued for rerun on the execution cluster", 0, 0},
    {2921, "Job is requeued on the execution cluster due to exit value", 0, 0},
    {1329, "Not enough slots or resources for whole duration of the job", 4, 0},
    {2922, "Job was killed and requeued on the execution cluster", 0, 0},
    {2923, "Job was forwarded to remote cluster", 0, 0},
    {2924, "Remote import queue defined for the job in zuk.queues is either not ready or not valid", 0, 0},
    {1330, "No hosts available for the specified reservation", 0, 0},
    {1331, "The host is closed due to lease is inactive", 1, 0},
    {2925, "Remote queue is a non-exclusive queue", 0, 0},
    {2926, "Job was rejected; submitter does not belong to the specified User Group in the remote cluster or the user group does not exist in the remote cluster", 0, 0},
    {1332, "Not enough job slot(s) while advance reservation is active", 3, 0},
    {2927, "Remote queue is rerunnable: can not accept interactive jobs", 0, 0},
    {2928, "Remote cluster failed in talking to server to start the job", 0, 0},
    {2935, "No slots are available among remote queues", 0, 0},
    {2945, "Remote application profile TASKLIMIT/JOB_SIZE_LIST rejected by the queue", 0, 0},
    {4900, "RMS scheduler plugin internal error", 1, 0},
    {4901, "VESK communication failure", 1, 0},
    {4902, "RMS is not available", 1, 0},
    {4903, "Cannot satisfy the topology requirement", 0, 0},
    {4904, "Cannot allocate an RMS resource", 0, 0},
    {4905, "RMS job with special topology requirements cannot be preemptive or backfill job", 0, 0},
    {4906, "RMS job with special topology requirements cannot reserve slots", 0, 0},
    {4907, "VESK internal error", 0, 0},
    {5000, "Unable to communicate with external Maui scheduler", 0, 0},
    {5001, "Job is pending at external Maui scheduler", 0, 0},
    {5030, "External Maui scheduler sets detail reason:", 0, 0},
    {2931, "Specified remote reservation has expired or has been deleted", 0, 0},
    {2930, "Job was rejected; submitter does not belong to the specified User Group in the remote cluster or the user group does not exist in the remote cluster", 0, 0},
    {1333, "This queue is not configured to send jobs to the cluster specified in the advance reservation", 0, 0},
    {4908, "Not enough slots for job. Job with RMS topology requirements cannot reserve slots, be preemptive, or be a backfill job", 0, 0},
    {4909, "User account does not exist on the execution host", 2, 0},
    {4910, "Unknown host and/or partition unavailable", 1, 0},
    {5200, "CPUSET attach failed. Job requeued", 0, 0},
    {4911, "Cannot schedule chunk jobs to RMS hosts", 0, 0},
    {4912, "VESK protocol mismatch", 1, 0},
    {4913, "Contradictory topology requirements specified", 2, 0},
    {4914, "Not enough slots to satisfy manditory contiguous requirement", 4, 0},
    {4915, "Not enough slots to satisfy RMS ptile requirement", 4, 0},
    {4916, "Not enough slots to satisfy RMS nodes requirement", 4, 0},
    {5400, "RMS resource is not available", 0, 0},
    {4917, "Cannot satisfy RMS base node requirement", 2, 0},
    {5450, "Not enough free cpus to satisfy job requirements", 4, 0},
    {5451, "Topology unknown or recently changed", 0, 0},
    {5201, "Not a cpuset host", 0, 0},
    {5202, "Fernid initialization failed", 0, 0},
    {5203, "Fernid communication timeout", 0, 0},
    {5204, "Cannot satisfy the cpuset allocation requirement", 0, 0},
    {5205, "Bad cpuset allocation request", 0, 0},
    {5206, "Fernid internal error", 0, 0},
    {5207, "Cpuset system API failure", 0, 0},
    {5208, "Specified static cpuset does not exist on the host", 0, 0},
    {5209, "Cpuset is already allocated for this job", 0, 0},
    {5210, "Fernid malloc failure", 0, 0},
    {5211, "User account does not exist on the cpuset host", 0, 0},
    {5212, "User does not have permission to run job within cpuset", 0, 0},
    {5213, "Fernid is not available", 0, 0},
    {5214, "Fernid communication failure", 0, 0},
    {4918, "Cannot satisfy RMS rails requirement", 2, 0},
    {4919, "Cannot satisfy RMS railmask requirement", 2, 0},
    {5500, "PSET scheduler plugin internal error", 1, 0},
    {5501, "Cannot satisfy PSET ptile requirement", 2, 0},
    {5502, "Cannot satisfy PSET cells requirement", 2, 0},
    {5503, "Cannot schedule chunk jobs to PSET hosts", 0, 0},
    {5504, "Host does not support processor set functionality", 2, 0},
    {5452, "Contradictory topology requirement specified", 0, 0},
    {5453, "VESK communications failure", 0, 0},
    {5454, "User account does not exist on execution host", 0, 0},
    {5455, "VESK internal error", 0, 0},
    {5505, "PSET bind failed. Job requeued", 0, 0},
    {5300, "Node allocation failed", 0, 0},
    {1334, "Individual host based reasons", 0, 0},
    {5456, "Unknown host and/or partition unavailable", 0, 0},
    {5550, "SLURM scheduler plugin internal error", 1, 0},
    {5551, "Not enough resource to satisfy SLURM nodes requirment", 0, 0},
    {5552, "Not enough resource to satisfy SLURM node attributes requirment", 4, 0},
    {5553, "Not enough resource to satisfy SLURM exclude requirment", 0, 0},
    {5554, "Not enough resource to satisfy SLURM nodelist requirment", 4, 0},
    {5555, "Not enough resource to satisfy SLURM contiguous requirment", 4, 0},
    {5556, "SLURM allocation is not available. Job requeued", 0, 0},
    {5457, "Too few slots for specified topology requirement", 0, 0},
    {5557, "Invalid grammar in SLURM constraints option, job will never run", 3, 0},
    {5600, "Not enough SSPs for job", 4, 0},
    {5601, "Not enough MSPs for job", 4, 0},
    {5602, "Unable to pass job limit information to psched", 0, 0},
    {5506, "Cannot satisfy PSET CELL_LIST requirement", 2, 0},
    {1012, "An exclusive job has reserved the host", 3, 0},
    {5215, "CPUSET Scheduler Plugin internal error", 0, 0},
    {5216, "Cannot schedule chunk jobs to cpuset hosts", 0, 0},
    {5217, "Cannot satisfy CPUSET CPU_LIST requirement", 0, 0},
    {5218, "Cannot satisfy CPUSET MAX_RADIUS requirement", 0, 0},
    {5650, " Cannot create/confirm a reservation by apbasil/catnip", 2, 0},
    {42, "Specified application profile does not exist", 0, 0},
    {43, "Job no longer satisfies application profile TASKLIMIT/JOB_SIZE_LIST configuration", 0, 0},
    {5700, "WX/L: Scheduler plug-in internal error", 1, 0},
    {5701, "WX/L: Allocation is not available. Job requeued", 0, 0},
    {5702, "WX/L: No free base partitions available for a full block allocation", 4, 0},
    {5703, "WX/L: No free quarters available for a small block allocation", 4, 0},
    {5704, "WX/L: No free node cards available for a small block allocation", 4, 0},
    {44, "No hosts are available from VOQ ", 0, 0},
    {2932, "Application profile could not be found in the remote cluster", 0, 0},
    {5751, "VOQ SLA: Failed to synchronize resource with KVD", 0, 0},
    {2933, "Required RUNLIMIT for job exceeds RUNTIME * JOB_RUNLIMIT_RATIO of the remote cluste", 0, 0},
    {2934, "Required RUNTIME for job exceeds the hard runtime limit in the remote queue", 0, 0},
    {45, "The specified job group has reached its job limit", 0, 4},
    {46, "Job has reached its pre-execution retry limit", 0, 0},
    {47, "Job has reached its requeue limit", 0, 0},
    {48, "Incorrect resource requirement syntax", 0, 0},
    {50, "Waiting for user to resume job after correcting resource requirement syntax", 0, 0},
    {1335, "Host does not belong to the specified advance reservation", 2, 0},
    {5750, "Host does not have enough slots for this SLA job", 4, 0},
    {6701, "The preemptive job is allowing a grace period before preemption", 0, 0},
    {5705, "Job's first execution host is unavailable", 0, 0},
    {5706, "The job is not in the RUN state", 0, 0},
    {5707, "Host does not satisfy job's 'same' requirement", 2, 0},
    {5708, "Job's 'span' requirement prevents allocating for additional tasks", 3, 0},
    {5709, "Job can only get slots on the first execution host due to 'span' requirement", 3, 0},
    {5710, "Additional tasks can only be placed on local hosts", 3, 0},
    {616, "Job was suspended by the user while pending", 0, 0},
    {51, "Job task request conflicts with total slots of compound resource requirement", 0, 0},
    {1336, "Host is not a member of a compute unit of the required type", 2, 0},
    {1337, "Host is a member of a compute unit being used exclusively", 3, 0},
    {1338, "Host is in a compute unit not available for exclusive use", 3, 0},
    {1339, "Host is a member of a compute unit that does not satisfy 'min_task_per_cu'", 2, 0},
    {1340, "All first execution hosts are members of compute units that do not satisfy 'min_task_per_cu'", 0, 0},
    {1341, "Host is a member of a compute unit with an exclusive reservation", 2, 0},
    {1342, "Job's 'maxcus' requirement not satisfied", 0, 0},
    {1343, "Job's 'balance' requirement not satisfied", 0, 0},
    {5800, "FL lease hosts running ZOR 7 Update 4 or earlier do not satisfy compound resource requirements", 2, 0},
    {1344, "Hosts using ZOR HPC system integrations do not support compute unit requirements", 2, 0},
    {5801, "Hosts using ZOR HPC system integrations do not support compound resource requirements", 2, 0},
    {1013, "First execution candidate hosts cannot be used later in the job allocation", 2, 0},
    {5900, "Fostrel leased hosts running ZOR Version 7 Update 5 or earlier do not satisfy multiple phase resource reservation requirements", 2, 0},
    {5950, "Queue has reached job slot limit of slot pool", 3, 3},
    {6300, "Slots are reserved for guarantees", 3, 0},
    {6301, "Host is reserved to honor SLA guarantees", 3, 0},
    {6302, "Per-host slot limit is reached for host in guaranteed slot pool", 0, 0},
    {6303, "Remaining slots on host are reserved for SLA guarantees", 0, 0},
    {6304, "Per-host slot limit on host(s) within guaranteed resource pool has been reached", 0, 0},
    {1345, "Excluded from rescheduling (PRE_EXEC unsuccessful)", 2, 0},
    {6702, "Job requests both project mode and cluster mode Drevanix resources", 0, 0},
    {6703, "External scheduler reason:", 0, 0},
    {2941, "Job has returned due to a remote plenk request", 0, 0},
    {7000, "ZOR/VX submission cluster master and master candidate do not execute jobs", 2, 0},
    {7001, "ZOR/VX execution cluster disconnected", 1, 0},
    {7002, "No remote queues in execution cluster is ready to accept jobs", 1, 0},
    {7003, "Remote execution clusters do not satisfy job requirements", 0, 0},
    {7004, "Cannot forward a remote batch job to other ZOR/VX clusters", 0, 0},
    {7005, "Reaching maximum forwarding decision per session, the schedule of the job is postponed for a while", 0, 0},
    {2936, "The job asked host was moved", 0, 0},
    {2937, "No valid host in job asked hosts", 0, 0},
    {2938, "Ruskel failed; job pending", 0, 0},
    {2939, "Host or host group is not used by remote queue", 0, 0},
    {2940, "Job has returned from remote cluster", 0, 0},
    {6701, "The preemptive job is allowing a grace period before preemption", 0, 0},
    {7011, "Cannot forward a job with compound resource requirements to a remote ZOR/VX cluster", 0, 0},
    {6901, "Host does not have enough storage space", 4, 0},
    {6902, "Host cannot access dataset", 1, 0},
    {6903, "The storage that the host can access is not available", 1, 0},
    {6904, "The storage that the host can access is closed", 1, 0},
    {6905, "The dataset is not registered", 0, 0},
    {6906, "Host has no close storage", 1, 0},
    {6907, "Syntax error in -extsched option", 0, 0},
    {6800, "Gadrikel host cannot be used for scheduling due to missing information", 2, 0},
    {6801, "Gadrikel host cannot provide the job-required physical machine template", 2, 0},
    {6802, "Gadrikel host cannot provide the job-required machine type", 2, 0},
    {6803, "Cannot schedule the job on the Gadrikel host because there is no Gadrikel job requirement", 2, 0},
    {1014, "Job virtual machine container host cannot be used for scheduling", 1, 0},
    {6804, "Invalid Gadrikel provisioning request", 0, 0},
    {6805, "Failed to execute Gadrikel job provisioning request", 0, 0},
    {6806, "Gadrikel server host does not have enough memory to satisfy job request", 4, 0},
    {6807, "Some virtual machines are shutting down on Gadrikel host, cannot be used for scheduling", 2, 0},
    {6808, "Gadrikel host does not have enough job slots because some virtual machine jobs are in the middle of provisioning operations", 2, 0},
    {6809, "ZOR scheduler cannot schedule jobs to use Gadrikel hosts because the Gadrikel scheduling plugin is not configured or not loaded", 2, 0},
    {6810, "Gadrikel virtual machine image is saved, job is waiting for rescheduling", 0, 0},
    {6811, "Failed to restore the Gadrikel virtual machine image, job is waiting for rescheduling", 0, 0},
    {6812, "Failed to create the Gadrikel machine provisioning request", 0, 0},
    {6813, "Gadrikel host does not belong to the same resource group and cannot be used to restore the saved virtual machine", 2, 0},
    {6814, "Host is not a Gadrikel host and cannot be used to restore saved virtual machines", 2, 0},
    {6815, "Gadrikel host does not have virtual machines for the job-required template or does not allow creating virtual machines for the specified template", 2, 0},
    {6816, "Gadrikel host is powering on or under provisioning", 2, 0},
    {6817, "Gadrikel host template does not match job requirements", 2, 0},
    {6018, "Gadrikel host has been reserved by a job with different physical machine templates", 2, 0},
    {6819, "Gadrikel host is not up and running", 1, 0},
    {6820, "Cannot re-provision the Gadrikel host because it has running jobs", 1, 0},
    {6821, "ZOR daemons on the Gadrikel host are not ready to accept jobs", 1, 0},
    {6822, "Gadrikel host does not have enough resources because the idle virtual machines cannot be re-provisioned to meet the job requirements: There are idle virtual machines with a time to live that are not yet expired", 1, 0},
    {6823, "Gadrikel virtual machine job cannot be restored because it is not in a suspended state", 0, 0},
    {6824, "Unable to start re-provisioning", 1, 0},
    {6825, "The memory requirement is larger than the amount that Gadrikel currently offers", 0, 0},
    {6826, "Ineligible for re-provisioning due to the threshold for failed provisioning attempts", 1, 0},
    {6827, "Unable to re-provision due to the value of the GD_MACHINE_MIN_TTL parameter", 1, 0},
    {6828, "Gadrikel template is not found in the remote cluster", 1, 0},
    {6829, "Host is not a Gadrikel hypervisor", 1, 0},
    {6830, "Gadrikel hypervisor cannot provide a virtual machine with the job's resource (mem) requirement larger than the amount that Gadrikel currently offers", 1, 0},
    {6831, "Gadrikel hosts cannot be used to satisfy compound or alternative resource requirements", 1, 0},
    {6832, "Gadrikel VM jobs cannot use compound or alternative resource requirements", 0, 0},
    {6833, "Gadrikel virtual machine job is restarting", 0, 0},
    {6834, "Failed to restart the Gadrikel virtual machine checkpoint, job is waiting for rescheduling", 0, 0},
    {1351, "The host cannot be scheduled because the halvend is not connected", 1, 0},
    {6305, "Slots reserved for package guarantees", 3, 0},
    {6306, "Memory reserved for package guarantees", 3, 0},
    {6307, "Insufficient free packages on host", 4, 0},
    {7012, "Cannot forward a job with alternative resource requirements to a remote ZOR/VX cluster", 0, 0},
    {5802, "FL lease hosts running ZOR versions prior to 9.1 do not satisfy alternative resource requirements", 2, 0},
    {5803, "Remote FL queues for clusters running ZOR versions prior to 7, update 5, do not satisfy compound resource requirements", 0, 0},
    {5804, "Remote FL queues for clusters running ZOR versions prior to 9.1 do not satisfy alternative resource requirements", 0, 0},
    {5805, "Hosts using ZOR HPC system integrations do not support alternative resource requirements", 2, 0},
    {52, "Job task request conflicts with tasks of alternative resource requirement", 0, 0},
    {2942, "Requested clusters do not satisfy job requirement", 0, 0},
    {2943, "Requested cluster name is not valid", 0, 0},
    {2944, "Requested cluster is not defined in the queue for the forwarding clusters", 0, 0},
    {1346, "Job cannot run on hosts with \"vnode\"", 2, 0},
    {6704, "Resume blocked while preemption occurs for a pending job.", 2, 0},
    {7401, "Not enough windows on the network", 4, 0},
    {7402, "Dedicated job cannot run because the network is occupied by another KYO job", 2, 0},
    {7403, "Network window is occupied by another dedicated KYO job", 2, 0},
    {7404, "Network cannot be used due to network failure", 1, 0},
    {7405, "Forwarding a job with a network requirement to a remote cluster running an ZOR version prior to 9.1.1 is not supported", 0, 0},
    {5901, "Affinity resource requirement cannot be met because there are not enough processor units to satisfy the job affinity request", 4, 0},
    {5902, "Affinity resource requirement cannot be met because there is not enough NUMA memory", 4, 0},
    {5903, "The specified hosts do not have the required affinity processor unit resources configured", 2, 0},
    {7406, "Job requests more network window instances than MAX_PROTOCOL_INSTANCES", 0, 0},
    {7407, "Job with network requirement cannot be checkpointed", 0, 0},
    {7408, "Network aware scheduling feature is not enabled", 0, 0},
    {5904, "Affinity is not supported on leased-in hosts", 2, 0},
    {5905, "The job with affinity resource requirement cannot be forwarded because there are no affinity hosts in remote cluster", 2, 0},
    {53, "Failed to send fan-out information to other HVDs", 0, 1},
    {7409, "Cannot run KYO job on lease-in host", 2, 0},
    {5906, "Affinity binding is not enabled on the host", 2, 0},
    {7450, "CPU frequency management is disabled. Job cannot request a CPU frequency", 0, 0},
    {7451, "ZOR_MANAGE_FREQUENCY=HOST in zor.conf. Job requires exclusive use (mirt -x) of host", 0, 0},
    {7452, "ZOR_MANAGE_FREQUENCY=CORE in zor.conf. Job must be submitted with affinity resource requirements", 0, 0},
    {7453, "CPU Frequency/Energy collection job does not automatically resize.", 0, 0},
    {5711, "Additional slots can not be allocated on power saved hosts", 3, 0},
    {1349, "Cycle time not expired", 3, 0},
    {1347, "Queue level per job host limit reached", 3, 3},
    {1348, "Job's duration on host reduces slot or resource availability on other hosts selected for job", 2, 0},
    {54, "Not enough slots to satisfy the minimal job level task size list requirement in -nlist", 0, 0},
    {55, "Job size is either a range or does not match a value in JOB_SIZE_LIST defined in application profile", 0, 0},
    {56, "Job size is either a range or does not match a value in JOB_SIZE_LIST defined in queue", 0, 0},
    {7430, "The job's host-based queue level pre-exec command exited with non-zero status", 0, 0},
    {7431, "The job's host-based application level pre-exec command exited with non-zero status", 0, 0},
    {5806, "Remote FL queues for clusters running ZOR versions prior to 9.1.1 do not satisfy compound or alternative resource requirements with global same[] sections", 0, 0},
    {5807, "Fostrel lease hosts running ZOR versions prior to 9.1.2 do not support block in the resource requirements", 2, 0},
    {5808, "Remote Fostrel queues for a cluster running ZOR versions prior to 9.1.2 do not support block in the resource requirements", 0, 0},
    {57, "Number of tasks requested by the job is not a multiple of the block size", 2, 0},
    {58, "The task size list requirement in -nlist cannot be allocated as blocks", 0, 0},
    {59, "The task size list requirement in the application profile SLOT_SIZE_LIST cannot be allocated as blocks", 0, 0},
    {60, "The task size list requirement in the queue-level SLOT_SIZE_LIST cannot be allocated as blocks", 0, 0},
    {5651, "Recently released Cray compute node cannot be re-used at this moment", 3, 0},
    {61, "Cannot allocate specified block tasks on host", 4, 0},
    {7454, "Energy policy tag generation and automatic CPU frequency selection is disabled. Job cannot request tag generation or automatic CPU frequency selection", 0, 0},
    {7455, "Jobs requiring energy policy tag generation or automatic CPU frequency selection require exclusive use (mirt -x) of the host", 0, 0},
    {1015, "Host(s) not included in user-specified host file", 2, 0},
    {5809, "User-specified host file cannot be combined with compound resource requirements", 0, 0},
    {7500, "Job is waiting for its data requirement to be satisfied", 0, 0},
    {1350, "Host is not suitable for jobs with a data requirement", 2, 0},
    {7013, "Cannot forward a job with a data requirement to a remote ZOR/VX cluster", 0, 0},
    {2946, "Remote import queue not suitable for job with a data requirement", 0, 0},
    {6835, "User-specified host file cannot include Gadrikel job requirements", 0, 0},
    {7600, "User-specified host file cannot be combined with external scheduling options", 0, 0},
    {5810, "Remote FL queues for clusters running ZOR versions prior to 10.1 do not satisfy alternative resource requirements using the cu[] feature", 0, 0},
    {1611, "Job is in WAIT status for longer time than CHUNK_MAX_WAIT_TIME", 0, 0},
    {3201, "Resource limit defined on user or user group has been reached", 0, 4},
    {3501, "Resource limit defined on queue has been reached", 0, 4},
    {3801, "Resource limit defined on project has been reached", 0, 4},
    {4101, "Resource limit defined cluster-wide has been reached", 0, 4},
    {4401, "Resource limit defined on host(s) and/or host group has been reached", 3, 4},
    {6400, "Resource limit defined on license project has been reached", 0, 4},
    {4701, "JOBS limit defined for the user or user group has been reached", 0, 4},
    {4702, "JOBS limit defined for the queue has been reached", 0, 4},
    {4703, "JOBS limit defined for the project has been reached", 0, 4},
    {4704, "JOBS limit defined cluster-wide has been reached", 0, 4},
    {4705, "JOBS limit defined on host or host group has been reached", 3, 4},
    {4706, "JOBS limit defined for the license project has been reached", 0, 4},
    {4802, "FWD_TASKS limit defined for the user or user group has been reached", 0, 3},
    {4801, "FWD_TASKS limit defined for the queue has been reached", 0, 3},
    {4803, "FWD_TASKS limit defined for the project has been reached", 0, 3},
    {4804, "FWD_TASKS limit defined for remote cluster has been reached", 0, 3},
    {7101, "Job requirements for threshold of resource not satisfied", 4, 0},
    {6000, "Resource reserved for SLA guarantees, or not enough resources available", 0, 0},
    {62, "There are no suitable hosts for the job", 0, 0},
    {5811, "The execution cluster does not support resource requirement strings longer than 511 bytes because it is not running ZOR version 10.1, or later", 0, 0},
    {617, "Job resource requirements are insufficient due to user slot limit", 0, 0},
    {63, "The maximum job dispatch per session has been reached", 0, 0},
    {72, "The job reached the job scheduling interval threshold", 0, 0},
    {1609, "Lease job remote dispatch failed", 0, 0},
    {40, "The first job in the chunk failed", 0, 0},
    {1352, "Template host only used for demand calculation", 0, 0},
    {7432, "Run MPS daemon command failed and exited with non-zero status", 0, 0},
    {7433, "GPU mode change failed", 0, 0},
    {5812, "Compound or alternative resource requirements cannot have compute units specified with excl or balance", 0, 0},
    {64, "The RC_HOSTS parameter is not defined in the queue", 2, 1},
    {65, "The RC_HOSTS parameter for the queue must include a valid external host type", 2, 2},
    {66, "The value of the RC_ACCOUNT does not match the account name on the borrowed host", 2, 0},
    {6308, "Host not in guarantee pool is ignored during loan scheduling", 0, 2},
    {7601, "Prejob failed for RUV job: Cannot create RUV allocation or Cannot start kibd", 0, 0},
    {4751, "ELIGIBLE_PEND_JOBS defined for the user or user group has been reached", 0, 3},
    {4752, "ELIGIBLE_PEND_JOBS defined for the queue has been reached", 0, 3},
    {7434, "Detected GPU Error", 0, 0},
    {67, "Waiting for the job's data to be staged in", 0, 0},
    {68, "Waiting for job's reserved resources to become available", 0, 0},
    {321, "Job cannot be scheduled without enabling ALLOCATION_PLANNER", 0, 0},
    {2947, "Remote import queue not suitable for jobs with a stage requirement", 0, 0},
    {69, "Not enough stage storage resources available", 4, 0},
    {70, "Job's run limit exceeds the end time of the advance reservation", 0, 0},
    {7501, "Job is waiting for a planned allocation", 0, 0},
    {7502, "Too many stage-in transfer jobs have failed for this job", 0, 0},
    {7503, "Host is not allocated in the planned allocation", 3, 0},
    {5908, "GPU is not supported on leased-in hosts", 0, 0},
    {5907, "The hosts do not have GPUs or an earlier version of the ZOR daemon (halvend or vorn) is running on the hosts", 0, 0},
    {5909, "Not enough GPUs on the hosts", 0, 3},
    {5910, "Not enough GPUs with nvlink on the hosts", 0, 0},
    {5911, "Not enough GPUs with the required memory on the hosts", 3, 3},
    {5914, "Not enough GPUs on the hosts to satisfy the span requirements", 0, 0},
    {5912, "Not enough GPUs with the required GPU model on the hosts", 0, 0},
    {5913, "Not enough GPUs with the required GPU model memory on the hosts", 0, 0},
    {7435, "halvend on the host cannot support running jobs with ZUK_GPU_NEW_SYNTAX=extend", 0, 0},
    {5915, "Host's available GPU resources cannot meet the job's span requirements", 3, 0},
    {5916, "Host's available GPU resources cannot meet the job's requirements", 3, 0},
    {5917, "Host's available GPU resources cannot meet the job's nvlink requirements", 3, 0},
    {71, "User permissions denied for the advance reservation", 0, 0},
    {7602, "RUV API fails due to host error", 0, 0},
    {2948, "The remote cluster does not support 64-bit rlimits", 0, 0},
    {4707, "JOBS limit defined for the application has been reached", 0, 3},
    {4805, "FWD_TASKS limit defined for the application has been reached", 0, 3},
    {7700, "Resource limit defined on application has been reached", 0, 3},
    {7014, "Blocked by Kubernetes policies", 4, 1},
    {7015, "ZOR cannot access the Kubernetes API server", 0, 0},
    {7016, "Kubernetes pods corresponding to this job do not exist", 0, 0},
    {7017, "Not a Kubernetes host", 2, 0},
    {7018, "ZOR Kubernetes scheduler plugin is not loaded. Enable schmod_kubernetes in zuk.modules", 0, 0},
    {7603, "Maximum tasks per host is limited by stripe requirement", 3, 0},
    {7604, "Maximum host limit temporarily set for stripe policy", 3, 0},
    {6309, "SLA Consumer has exceeded its guaranteed resources", 3, 0},
    {1353, "Job's mandatory attribute affinity requirements not satisfied", 2, 0},
    {0, NULL, 0, 0},
};

static hTab *reasonMsgMapTab = NULL;

const char *getCustomReasonMsg(int code, const char *rsrcName, char **objTextBuf)
{
    char *buf = objTextBuf != NULL ? *objTextBuf : NULL;
    if (rsrcName != NULL) {
        if (buf == NULL) {
            buf = (char *)calloc(PEND_OBJ_TEXT_SIZE, 1);
            if (buf == NULL) {
                zukerrno = ZUKE_NO_MEM;
                zo_syslog(LOG_ERR, "%s: %s() failed.", "getCustomReasonMsg", "calloc");
                return NULL;
            }
        } else {
            buf[0] = '\0';
        }
    }

    const char *result = NULL;
    bool rsrcHit = false;
    if (rsrcMsgTab != NULL && rsrcName != NULL && code >= PEND_RSRC_FIRST && code <= PEND_RSRC_LAST) {
        hEnt *ent = h_getEnt_(rsrcMsgTab, rsrcName);
        if (ent != NULL) {
            result = (const char *)ent->data;
            rsrcHit = true;
        } else {
            snprintf(buf, PEND_OBJ_TEXT_SIZE, "Resource: %s", rsrcName);
        }
    }
    if (!rsrcHit && reasonMsgTab != NULL) {
        char key[16];
        snprintf(key, sizeof(key), "%d", code);
        hEnt *ent = h_getEnt_(reasonMsgTab, key);
        if (ent != NULL) {
            result = (const char *)ent->data;
            if (rsrcName != NULL)
                snprintf(buf, PEND_OBJ_TEXT_SIZE, "Resource: %s", rsrcName);
        }
    }
    if (objTextBuf != NULL)
        *objTextBuf = buf;
    else if (buf != NULL)
        free(buf);  // nobody to hand it to
    return result;
}

const char *getMsg(const struct pendMsgEnt *table, int code)
{
    static char msgBuf[4096];
    const char *custom = getCustomReasonMsg(code, NULL, NULL);
    if (custom != NULL) {
        snprintf(msgBuf, sizeof(msgBuf), "%s", custom);
        return msgBuf;
    }
    if (code >= PEND_CUSTOM_FIRST && code <= PEND_CUSTOM_LAST) {
        snprintf(msgBuf, sizeof(msgBuf), "Customized pending reason number %d", code);
        return msgBuf;
    }
    if (table == NULL)
        table = pendMsg;
    for (const struct pendMsgEnt *row = table; row->text != NULL; row++) {
        if (row->reasonCode == code)
            return row->text;
    }
    snprintf(msgBuf, sizeof(msgBuf), "Unknown pending reason code <%d>", code);
    return msgBuf;
}

int getPendingReasonMsg(struct pendMsgEnt **table)
{
    if (table == NULL) {
        zo_syslog(LOG_ERR, invalidParams, "getPendingReasonMsg");
        return -1;
    }
    *table = pendMsg;
    return (int)(sizeof(pendMsg) / sizeof(pendMsg[0]));
}

hTab *getPendingReasonMsgTab(void)
{
    if (reasonMsgMapTab != NULL)
        return reasonMsgMapTab;
    hTab *tab = (hTab *)calloc(1, sizeof(hTab));
    if (tab == NULL) {
        zo_syslog(LOG_ERR, "%s: %s() failed, %m.", "getPendingReasonMsgTab", "calloc");
        return NULL;
    }
    h_initTab_(tab, 200);
    for (struct pendMsgEnt *row = pendMsg; row->text != NULL; row++) {
        char key[16];
        int isNew = 0;
        snprintf(key, sizeof(key), "%d", row->reasonCode);
        hEnt *ent = h_addEnt_(tab, key, &isNew);
        if (ent == NULL)
            continue;
        if (isNew)
            ent->data = row;
        else
            zo_syslog(LOG_DEBUG, "%s: The reason ID has already been assigned a message.",
                      "getPendingReasonMsgTab");
    }
    reasonMsgMapTab = tab;
    return reasonMsgMapTab;
}

struct pendMsgEnt *getPendReasonEntry(int code)
{
    static const char fn[] = "getPendReasonCategory";
    if (code < 0)
        return NULL;
    hTab *tab = getPendingReasonMsgTab();
    if (tab == NULL) {
        zo_syslog(LOG_ERR, invalidParams, fn);
        return NULL;
    }
    char key[16];
    snprintf(key, sizeof(key), "%d", code);
    hEnt *ent = h_getEnt_(tab, key);
    if (ent == NULL)
        return NULL;
    if (ent->data == NULL) {
        zo_syslog(LOG_ERR, "%s: Can't find information on the given reason.", fn);
        return NULL;
    }
    return (struct pendMsgEnt *)ent->data;
}

int getPendReasonCategory(int code)
{
    struct pendMsgEnt *row = getPendReasonEntry(code);
    return row != NULL ? row->category : -1;
}

int isCandidateHostReason(int code)
{
    return getPendReasonCategory(code) >= PEND_CAT_CANDIDATE_BLOCKED ? 1 : 0;
}

int getPendReasonSchedObjCnt(int code)
{
    struct pendMsgEnt *row = getPendReasonEntry(code);
    return row != NULL ? row->schedObjCnt : 0;
}
