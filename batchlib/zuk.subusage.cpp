// Usage of the submission, modification and restart commands, printed when
// the option setter meets a bad argument, and the submission command's help
// table. Without a message buffer the usage goes to standard error and the
// process ends at once with 255; with one, nothing is printed.
#include "zuk.h"

#include <stdio.h>
#include <unistd.h>

#include "zuk.init.h"

// Pieces of the restart usage; one of the two -m lines is written.
static const char *const restartUsage[] = {
    "Usage",
    ": yorlin [-h] [-V] [-x] [-f] [-N | -Ne] [-B] [-q \"queue_name...\"] \n",
    "\t\t[-R res_req [-R res_req ...]]\n",
    "\t\t[-m \"host_name[+[pref_level]] | host_group[+[pref_level] | cluster_name[+[pref_level] ...\"]\n",
    "\t\t[-m \"host_name[+[pref_level]] | host_group[+[pref_level] ...\"]\n",
    "\t\t[-w 'dependency_expression' [-ti]] [-b begin_time] [-t term_time]\n",
    "\t\t[-wa job_warning_action] [-wt job_action_warning_time]\n",
    "\t\t[-c [hour:]minute[/host_name|/host_model]]\n",
    "\t\t[-F file_limit] [-D data_limit]\n",
    "\t\t[-C core_limit] [-M mem_limit] \n",
    "\t\t[-W run_limit[/host_name|/host_model]] \n",
    "\t\t[-S stack_limit] [-E \"pre_exec_command [argument ...]\"]\n",
    "\t\t[-G user_group] [-g job_group] checkpoint_dir[job_ID | \"job_ID[index]\"]\n",
    "\t\t[-a additional_mervot_information]\n",
};

// Pieces of the modification usage, in output order.
static const char *const modifyUsage[] = {
    "Usage",
    ": kelvo [-h] [-V] [-x | -xn]",
    " [-O]\n",
    "\t\t[-T time_event | -Tn] [[-X except_handler] ... | -Xn]",
    "\n",
    "\t\t[-r | -rn] [-N | -Ne | -Nn] [-B | -Bn] [-hl | -hln]\n",
    "\t\t[-c cpu_limit[/host_spec] | -cn] [-F file_limit | -Fn]\n",
    "\t\t[-M mem_limit | -Mn] [-D data_limit | -Dn] [-S stack_limit | -Sn]\n",
    "\t\t[-p process_limit | -pn] [-T thread_limit | -Tn]\n",
    "\t\t[-C core_limit | -Cn] [-W run_limit[/host_spec] | -Wn ] [-ul | -uln]\n",
    "\t\t[-k chkpnt_dir [init=initial_chkpnt_period] [chkpnt_period] | -kn] [-P project_name | -Pn]\n",
    "\t\t[-L login_shell | -Ln] [-G user_group | -Gn]\n",
    "\t\t[-w depend_cond | -wn] [-ti | -tin] [-R res_req [-R res_req ...]| -Rn] [-J job_name | -Jn] [-Jd job_description | -Jdn]\n",
    "\t\t[-wa job_warning_action | -wan] [-wt job_action_warning_time | -wtn]\n",
    "\t\t[-q queue_name ... | -qn] [-Q requeue_exit_values | -Qn]\n",
    "\t\t[-m \"host_name[@cluster_name][[!] | +[pref_level]] | host_group[[!] | +[pref_level]] ...\" | -mn]\n",
    "\t\t[-clusters \"all [~cluster_name] ...\" | -clustersn]\n",
    "\t\t[-clusters \"cluster_name[+[pref_level]] ... [others[+[pref_level]]]\" | -clustersn]\n",
    "\t\t[-m \"[host_name|host_group][@cluster_name][[!] | +[pref_level]] | cluster_name[+[pref_level]] ...\" | -mn]\n",
    "\t\t[-n min_tasks[,max_tasks] | -nn]\n",
    "\t\t[-b begin_time | -bn] [-t term_time | -tn]\n",
    "\t\t[-U reservation_id | -Un]\n",
    "\t\t[-i in_file | -is in_file | -in | -isn]\n",
    "\t\t[-o out_file | -on | -oo out_file] [-e err_file | -en | -eo err_file]\n",
    "\t\t[-u mail_user | -un] [[-f \"lfile op [rfile]\"] ... | -fn] \n",
    "\t\t[-E \"pre_exec_command [argument ...]\" | -En]\n",
    "\t\t[-Ep \"post_exec_command [argument ...]\" | -Epn]\n",
    "\t\t[-sp job_priority | -spn] [-mig migration_threshold | -mign]\n",
    "\t\t[-Z \"new_command\" | -Zs \"new_command\" | -Zsn] \n",
    "\t\t[-ext \"external_scheduler_options\" ] \n",
    "\t\t[-Lp \"license_project\" | -Lpn ] \n",
    "\t\t[-app application_profile | -appn ] \n",
    "\t\t[-ar | -arn ] [-rnc resize_notify_command | -rncn]\n",
    "\t\t[-We run_time[/host_spec] | -We+ run_time | -Wep percentage | -Wen ]\n",
    "\t\t[-notify status ... | -notifyn]\n",
    "\t\t[-cwd \"current_working_directory\" | -cwdn ]\n",
    "\t\t[-v swap_limit | -vn]\n",
    "\t\t[-a additional_mervot_information]\n",
    "\t\t[-gd_tmpl none | -gd_tmpln | -gd_vmactionn | -gd_livemigvmn]\n\t\t[-gd_tmpl any | \"GD_template_name ...\"] [-gd_mtype pm | -gd_mtype vm [[[-gd_vmaction savevm | livemigvm | requeuejob] | -gd_vmactionn] [-gd_livemigvm y|n | -gd_livemigvmn]] | -gd_mtype any [[[-gd_vmaction savevm | livemigvm | requeuejob] | -gd_vmactionn] [-gd_livemigvm y|n | -gd_livemigvmn]] [-gd_chkpntvm \"[init=initial_chkpnt_period chkpnt_period]\"]\n",
    "\t\t[-outdir \"output_directory\" | -outdirn ]\n",
    "\t\t[-network \"[type=sn_all | sn_single][:protocol=protocol_name[(protocol_count)][,protocol_name[(protocol_count)]]...][:mode=US | IP] [:usage=shared | dedicated][:instance=Positive_Integer]\" | -networkn]\n",
    "\t\t[-freq cpu_frequency | -freqn ] \n",
    "\t\t[-hostfile \"host_file\" | -hostfilen ]\n",
    "\t\t[-data \"[host_name:]abs_file_path [[host_name:]abs_file_path ...]\" ... | -data \"tag:tag_name [tag:tag_name ...]\" ... | -datan ] \n",
    "\t\t[-datagrp data_user_group_name | -datagrpn] \n",
    "\t\t jobId | \"jobId[index_list]\"  \n",
    "\t\t[-ptl pend_time_limit | -ptln ] \n",
    "\t\t[-eptl eligible_pend_time_limit | -eptln ] \n",
    "       kelvo [-g job_group | -gn] [jobId] \n",
    "       kelvo [-sla service_class | -slan] [jobId] \n",
    "       kelvo [-aps absolute_priority | -apsn] [jobId] \n",
};

// Pieces written only in some settings, by index into the lists above.
#define RESTART_M_BROKER 3
#define RESTART_M_LOCAL 4
#define MODIFY_QO_FIRST 2
#define MODIFY_QO_LAST 3
#define MODIFY_BATCH_FIRST 5
#define MODIFY_BATCH_LAST 11
#define MODIFY_LOCAL_FIRST 15
#define MODIFY_LOCAL_LAST 17
#define MODIFY_BROKER_M 18

static void restartUsagePrint(int broker)
{
    for (size_t i = 0; i < sizeof(restartUsage) / sizeof(restartUsage[0]); i++) {
        if ((i == RESTART_M_BROKER && !broker) || (i == RESTART_M_LOCAL && broker))
            continue;
        fputs(restartUsage[i], stderr);
    }
}

static void modifyUsagePrint(int broker)
{
    for (size_t i = 0; i < sizeof(modifyUsage) / sizeof(modifyUsage[0]); i++) {
        if (i >= MODIFY_QO_FIRST && i <= MODIFY_QO_LAST && !(zukMode_ & ZUK_MODE_QO))
            continue;
        if (i >= MODIFY_BATCH_FIRST && i <= MODIFY_BATCH_LAST && !(zukMode_ & ZUK_MODE_BATCH))
            continue;
        if (i >= MODIFY_LOCAL_FIRST && i <= MODIFY_LOCAL_LAST && broker)
            continue;
        if (i == MODIFY_BROKER_M && !broker)
            continue;
        fputs(modifyUsage[i], stderr);
    }
}

void subUsage_(int options, const char *message)
{
    int broker = isServerYaskelm() > 0;
    if (message != NULL)
        return;
    if (options & SUB_RESTART)
        restartUsagePrint(broker);
    else if (!(options & SUB_MODIFY)) {
        if (zukPrintCommandHelpMsg("mirt", NULL, mirt_help) == 0)
            fprintf(stderr, "mirt %s\n", "-h[elp] [all] [description] [category_name ...] [-option_name ...]");
    } else
        modifyUsagePrint(broker);
    fflush(stderr);
    _exit(255);
}

// The help rows: the synopsis, the categories, then one row per option.
const char *mirt_help[][4] = {
    {"", "", "",
     "Usage: mirt [options] command [arguments]\n\nSubmits a job for batch execution. The options are grouped into categories;\nmirt -h category_name lists the options of a category and mirt -h -option_name\ndescribes one option.\n"},
    {"", "gd", "",
     NULL},
    {"", "description", "",
     "Options that name and describe the job.\n"},
    {"", "io", "",
     "Input and output files and directories of the job.\n\nOptions: -cwd -e -eo -f -i -is -o -oo -outdir -tty\n"},
    {"", "limit", "",
     "Resource limits of the job.\n\nOptions: -C -D -F -M -S -T -W -We -c -eptl -hl -p -ptl -ul -v\n"},
    {"", "notify", "",
     "Mail notification of job events.\n\nOptions: -B -K -N -u\n"},
    {"", "pack", "",
     "Submission of many jobs from one file.\n\nOptions: -pack\n"},
    {"", "properties", "",
     "Properties of the job: name, queue, project, profile, priority and interactive modes.\n\nOptions: -E -Ep -I -IS -ISp -ISs -IX -Ip -Is -J -Jd -K -L -P -Q -XF -Zs -app -ar -ruv -data -datagrp -env -g -jsdl -jsdl_strict -kib -k -q -r -rn -rnc -s -sla -smt -sp -stage -step_cgroup -wa -wt\n"},
    {"", "resource", "",
     "Resources and hosts that the job asks for.\n\nOptions: -R -U -alloc_flags -clusters -cn_cu -cn_mem -core_isolation -data -datagrp -freq -gpu -hostfile -ln_mem -ln_slots -m -n -network -nnodes\n"},
    {"", "schedule", "",
     "When and where the job is scheduled.\n\nOptions: -G -H -Lp -U -a -b -clusters -ext -mig -t -ti -w -x\n"},
    {"", "script", "",
     "The job script.\n\nOptions: -Zs\n"},
    {"-B", "notify", "Sends mail when the job is dispatched and begins execution.",
     "Synopsis\n       -B\n\nConflicting options\n       none\n\nDescription\n       Sends mail when the job is dispatched and begins execution.\n"},
    {"-C", "limit", "Sets a per-process core file size limit.",
     "Synopsis\n       -C core_limit\n\nConflicting options\n       none\n\nDescription\n       Sets a per-process core file size limit.\n"},
    {"-D", "limit", "Sets a per-process data segment size limit.",
     "Synopsis\n       -D data_limit\n\nConflicting options\n       none\n\nDescription\n       Sets a per-process data segment size limit.\n"},
    {"-E", "properties", "Runs a command on the execution host before the job.",
     "Synopsis\n       -E \"pre_exec_command [argument ...]\"\n\nConflicting options\n       none\n\nDescription\n       Runs a command on the execution host before the job.\n"},
    {"-Ep", "properties", "Runs a command on the execution host after the job.",
     "Synopsis\n       -Ep \"post_exec_command [argument ...]\"\n\nConflicting options\n       none\n\nDescription\n       Runs a command on the execution host after the job.\n"},
    {"-F", "limit", "Sets a per-process file size limit.",
     "Synopsis\n       -F file_limit\n\nConflicting options\n       none\n\nDescription\n       Sets a per-process file size limit.\n"},
    {"-G", "schedule", "Charges the job to a user group.",
     "Synopsis\n       -G user_group\n\nConflicting options\n       none\n\nDescription\n       Charges the job to a user group.\n"},
    {"-H", "schedule", "Holds the job in the pending state.",
     "Synopsis\n       -H\n\nConflicting options\n       none\n\nDescription\n       Holds the job in the pending state.\n"},
    {"-I", "properties", "Submits an interactive job.",
     "Synopsis\n       -I\n\nConflicting options\n       -K, -pack\n\nDescription\n       Submits an interactive job.\n"},
    {"-IS", "properties", "Submits an interactive job over ssh.",
     "Synopsis\n       -IS\n\nConflicting options\n       none\n\nDescription\n       Submits an interactive job over ssh.\n"},
    {"-ISp", "properties", "Submits an interactive job over ssh with a pseudo-terminal.",
     "Synopsis\n       -ISp\n\nConflicting options\n       none\n\nDescription\n       Submits an interactive job over ssh with a pseudo-terminal.\n"},
    {"-ISs", "properties", "Submits an interactive job over ssh with a pseudo-terminal in shell mode.",
     "Synopsis\n       -ISs\n\nConflicting options\n       none\n\nDescription\n       Submits an interactive job over ssh with a pseudo-terminal in shell mode.\n"},
    {"-IX", "properties", "Submits an interactive X11 job over ssh.",
     "Synopsis\n       -IX\n\nConflicting options\n       none\n\nDescription\n       Submits an interactive X11 job over ssh.\n"},
    {"-Ip", "properties", "Submits an interactive job with a pseudo-terminal.",
     "Synopsis\n       -Ip\n\nConflicting options\n       none\n\nDescription\n       Submits an interactive job with a pseudo-terminal.\n"},
    {"-Is", "properties", "Submits an interactive job with a pseudo-terminal in shell mode.",
     "Synopsis\n       -Is\n\nConflicting options\n       none\n\nDescription\n       Submits an interactive job with a pseudo-terminal in shell mode.\n"},
    {"-J", "properties", "Assigns a name to the job.",
     "Synopsis\n       -J job_name\n\nConflicting options\n       none\n\nDescription\n       Assigns a name to the job.\n"},
    {"-Jd", "properties", "Assigns a description to the job.",
     "Synopsis\n       -Jd job_description\n\nConflicting options\n       none\n\nDescription\n       Assigns a description to the job.\n"},
    {"-K", "notify, properties", "Waits for the job to complete before returning.",
     "Synopsis\n       -K\n\nConflicting options\n       -I, -Ip, -Is, -pack\n\nDescription\n       Waits for the job to complete before returning.\n"},
    {"-L", "properties", "Initialises the job environment with a login shell.",
     "Synopsis\n       -L login_shell\n\nConflicting options\n       none\n\nDescription\n       Initialises the job environment with a login shell.\n"},
    {"-Lp", "schedule", "Assigns the job to a licence project.",
     "Synopsis\n       -Lp license_project\n\nConflicting options\n       none\n\nDescription\n       Assigns the job to a licence project.\n"},
    {"-M", "limit", "Sets a memory limit for the job.",
     "Synopsis\n       -M mem_limit\n\nConflicting options\n       none\n\nDescription\n       Sets a memory limit for the job.\n"},
    {"-N", "notify", "Sends the job report by mail when the job finishes.",
     "Synopsis\n       -N\n\nConflicting options\n       none\n\nDescription\n       Sends the job report by mail when the job finishes.\n"},
    {"-P", "properties", "Assigns the job to a project.",
     "Synopsis\n       -P project_name\n\nConflicting options\n       none\n\nDescription\n       Assigns the job to a project.\n"},
    {"-Q", "properties", "Requeues the job on the given exit values.",
     "Synopsis\n       -Q requeue_exit_values\n\nConflicting options\n       none\n\nDescription\n       Requeues the job on the given exit values.\n"},
    {"-R", "resource", "Gives the resource requirement of the job.",
     "Synopsis\n       -R res_req\n\nConflicting options\n       none\n\nDescription\n       Gives the resource requirement of the job.\n"},
    {"-S", "limit", "Sets a per-process stack size limit.",
     "Synopsis\n       -S stack_limit\n\nConflicting options\n       none\n\nDescription\n       Sets a per-process stack size limit.\n"},
    {"-T", "limit", "Sets a limit on the number of threads of the job.",
     "Synopsis\n       -T thread_limit\n\nConflicting options\n       none\n\nDescription\n       Sets a limit on the number of threads of the job.\n"},
    {"-U", "resource, schedule", "Runs the job in an advance reservation.",
     "Synopsis\n       -U reservation_id\n\nConflicting options\n       none\n\nDescription\n       Runs the job in an advance reservation.\n"},
    {"-V", "", "Prints the version and exits.",
     "Synopsis\n       -V\n\nConflicting options\n       none\n\nDescription\n       Prints the version and exits.\n"},
    {"-W", "limit", "Sets the run time limit of the job.",
     "Synopsis\n       -W run_limit[/host_spec]\n\nConflicting options\n       none\n\nDescription\n       Sets the run time limit of the job.\n"},
    {"-We", "limit", "Gives an estimated run time of the job.",
     "Synopsis\n       -We run_time[/host_spec]\n\nConflicting options\n       none\n\nDescription\n       Gives an estimated run time of the job.\n"},
    {"-XF", "properties", "Submits a job with X11 forwarding.",
     "Synopsis\n       -XF\n\nConflicting options\n       none\n\nDescription\n       Submits a job with X11 forwarding.\n"},
    {"-Zs", "properties, script", "Spools the job command file.",
     "Synopsis\n       -Zs\n\nConflicting options\n       none\n\nDescription\n       Spools the job command file.\n"},
    {"-a", "schedule", "Hands extra text to the site submission programs.",
     "Synopsis\n       -a additional_mervot_information\n\nConflicting options\n       none\n\nDescription\n       Hands extra text to the site submission programs.\n"},
    {"-alloc_flags", "resource", "Gives allocation flags of the job.",
     "Synopsis\n       -alloc_flags \"flag ...\"\n\nConflicting options\n       none\n\nDescription\n       Gives allocation flags of the job.\n"},
    {"-app", "properties", "Submits the job to an application profile.",
     "Synopsis\n       -app application_profile\n\nConflicting options\n       none\n\nDescription\n       Submits the job to an application profile.\n"},
    {"-ar", "properties", "Makes the job automatically resizable.",
     "Synopsis\n       -ar\n\nConflicting options\n       none\n\nDescription\n       Makes the job automatically resizable.\n"},
    {"-argument", "", "The job command or script and its arguments.",
     "Synopsis\n       command [argument ...]\n\nConflicting options\n       none\n\nDescription\n       The job command or script and its arguments.\n"},
    {"-argument", "", "A container job given by an entry-point image without a command.",
     "Synopsis\n       -argument\n\nConflicting options\n       none\n\nDescription\n       A container job given by an entry-point image without a command.\n"},
    {"-b", "schedule", "Gives the earliest start time of the job.",
     "Synopsis\n       -b [[year:][month:]day:]hour:minute\n\nConflicting options\n       none\n\nDescription\n       Gives the earliest start time of the job.\n"},
    {"-c", "limit", "Sets a CPU time limit for the job.",
     "Synopsis\n       -c [hour:]minute[/host_name | /host_model]\n\nConflicting options\n       none\n\nDescription\n       Sets a CPU time limit for the job.\n"},
    {"-clusters", "resource, schedule", "Names the clusters the job may be forwarded to.",
     "Synopsis\n       -clusters \"cluster_name ...\"\n\nConflicting options\n       none\n\nDescription\n       Names the clusters the job may be forwarded to.\n"},
    {"-cn_cu", "resource", "Gives the compute-unit requirement of the job.",
     "Synopsis\n       -cn_cu \"cu_spec\"\n\nConflicting options\n       none\n\nDescription\n       Gives the compute-unit requirement of the job.\n"},
    {"-cn_mem", "resource", "Gives the memory requirement on compute nodes.",
     "Synopsis\n       -cn_mem mem_size\n\nConflicting options\n       none\n\nDescription\n       Gives the memory requirement on compute nodes.\n"},
    {"-core_isolation", "resource", "Gives the core isolation level of the job.",
     "Synopsis\n       -core_isolation level\n\nConflicting options\n       none\n\nDescription\n       Gives the core isolation level of the job.\n"},
    {"-ruv", "properties", "Reports the resource usage of the job.",
     "Synopsis\n       -ruv\n\nConflicting options\n       none\n\nDescription\n       Reports the resource usage of the job.\n"},
    {"-cwd", "io", "Gives the working directory of the job.",
     "Synopsis\n       -cwd \"current_working_directory\"\n\nConflicting options\n       none\n\nDescription\n       Gives the working directory of the job.\n"},
    {"-data", "properties, resource", "Gives the data requirement of the job.",
     "Synopsis\n       -data \"[host_name:]abs_file_path ...\"\n\nConflicting options\n       none\n\nDescription\n       Gives the data requirement of the job.\n"},
    {"-datagrp", "properties, resource", "Gives the user group of the job data.",
     "Synopsis\n       -datagrp user_group_name\n\nConflicting options\n       none\n\nDescription\n       Gives the user group of the job data.\n"},
    {"-e", "io", "Appends the standard error of the job to a file.",
     "Synopsis\n       -e error_file\n\nConflicting options\n       -eo\n\nDescription\n       Appends the standard error of the job to a file.\n"},
    {"-env", "properties", "Chooses the environment variables that travel with the job.",
     "Synopsis\n       -env \"none\" | \"all [, ~var_name ...]\" | \"var_name ...\"\n\nConflicting options\n       none\n\nDescription\n       Chooses the environment variables that travel with the job.\n"},
    {"-eo", "io", "Writes the standard error of the job to a file, overwriting it.",
     "Synopsis\n       -eo error_file\n\nConflicting options\n       -e\n\nDescription\n       Writes the standard error of the job to a file, overwriting it.\n"},
    {"-eptl", "limit", "Sets the eligible pending time limit of the job.",
     "Synopsis\n       -eptl [hour:]minute\n\nConflicting options\n       none\n\nDescription\n       Sets the eligible pending time limit of the job.\n"},
    {"-ext", "schedule", "Gives external scheduler options.",
     "Synopsis\n       -ext \"external_scheduler_options\"\n\nConflicting options\n       none\n\nDescription\n       Gives external scheduler options.\n"},
    {"-f", "io", "Copies files between the submission and the execution host.",
     "Synopsis\n       -f \"local_file operator [remote_file]\" ...\n\nConflicting options\n       none\n\nDescription\n       Copies files between the submission and the execution host.\n"},
    {"-freq", "resource", "Gives the CPU frequency of the job.",
     "Synopsis\n       -freq cpu_frequency\n\nConflicting options\n       none\n\nDescription\n       Gives the CPU frequency of the job.\n"},
    {"-g", "properties", "Submits the job to a job group.",
     "Synopsis\n       -g job_group_name\n\nConflicting options\n       none\n\nDescription\n       Submits the job to a job group.\n"},
    {"-gpu", "resource", "Gives the GPU requirement of the job.",
     "Synopsis\n       -gpu \"gpu_requirement\"\n\nConflicting options\n       none\n\nDescription\n       Gives the GPU requirement of the job.\n"},
    {"-h", "", "Prints help on the command and its options.",
     "Synopsis\n       -h[elp] [all] [description] [category_name ...] [-option_name ...]\n\nConflicting options\n       none\n\nDescription\n       Prints help on the command and its options.\n"},
    {"-heading_categories", "", "Lists the categories of options.",
     "Synopsis\n       -h category_name\n\nConflicting options\n       none\n\nDescription\n       Lists the categories of options.\n"},
    {"-heading_options", "", "Lists the options with their summaries.",
     "Synopsis\n       -h -option_name\n\nConflicting options\n       none\n\nDescription\n       Lists the options with their summaries.\n"},
    {"-hl", "limit", "Enables per-job host-based memory and swap limits.",
     "Synopsis\n       -hl\n\nConflicting options\n       none\n\nDescription\n       Enables per-job host-based memory and swap limits.\n"},
    {"-hostfile", "resource", "Gives a file of hosts for the job.",
     "Synopsis\n       -hostfile file_path\n\nConflicting options\n       none\n\nDescription\n       Gives a file of hosts for the job.\n"},
    {"-i", "io", "Gives the standard input file of the job.",
     "Synopsis\n       -i input_file\n\nConflicting options\n       -is\n\nDescription\n       Gives the standard input file of the job.\n"},
    {"-is", "io", "Gives the standard input file of the job and spools it.",
     "Synopsis\n       -is input_file\n\nConflicting options\n       -i\n\nDescription\n       Gives the standard input file of the job and spools it.\n"},
    {"-jsdl", "properties", "Submits a job described by a job description file.",
     "Synopsis\n       -jsdl file_name\n\nConflicting options\n       -jsdl_strict\n\nDescription\n       Submits a job described by a job description file.\n"},
    {"-jsdl_strict", "properties", "Submits a job described by a strictly checked job description file.",
     "Synopsis\n       -jsdl_strict file_name\n\nConflicting options\n       -jsdl\n\nDescription\n       Submits a job described by a strictly checked job description file.\n"},
    {"-kib", "properties", "Asks for the high-speed interconnect.",
     "Synopsis\n       -kib\n\nConflicting options\n       none\n\nDescription\n       Asks for the high-speed interconnect.\n"},
    {"-k", "properties", "Makes the job checkpointable.",
     "Synopsis\n       -k \"checkpoint_dir [init=initial_period] [period]\"\n\nConflicting options\n       none\n\nDescription\n       Makes the job checkpointable.\n"},
    {"-ln_mem", "resource", "Gives the memory requirement on the launch node.",
     "Synopsis\n       -ln_mem mem_size\n\nConflicting options\n       none\n\nDescription\n       Gives the memory requirement on the launch node.\n"},
    {"-ln_slots", "resource", "Gives the slot requirement on the launch node.",
     "Synopsis\n       -ln_slots slots\n\nConflicting options\n       none\n\nDescription\n       Gives the slot requirement on the launch node.\n"},
    {"-m", "resource", "Names the candidate hosts of the job.",
     "Synopsis\n       -m \"host_name ... | host_group ...\"\n\nConflicting options\n       none\n\nDescription\n       Names the candidate hosts of the job.\n"},
    {"-mig", "schedule", "Sets the migration threshold of the job.",
     "Synopsis\n       -mig migration_threshold\n\nConflicting options\n       none\n\nDescription\n       Sets the migration threshold of the job.\n"},
    {"-n", "resource", "Gives the number of tasks of the job.",
     "Synopsis\n       -n min_tasks[,max_tasks]\n\nConflicting options\n       none\n\nDescription\n       Gives the number of tasks of the job.\n"},
    {"-network", "resource", "Gives the network requirement of the job.",
     "Synopsis\n       -network \"network_requirement\"\n\nConflicting options\n       none\n\nDescription\n       Gives the network requirement of the job.\n"},
    {"-nnodes", "resource", "Gives the number of nodes of the job.",
     "Synopsis\n       -nnodes number\n\nConflicting options\n       none\n\nDescription\n       Gives the number of nodes of the job.\n"},
    {"-o", "io", "Appends the standard output of the job to a file.",
     "Synopsis\n       -o output_file\n\nConflicting options\n       -oo\n\nDescription\n       Appends the standard output of the job to a file.\n"},
    {"-oo", "io", "Writes the standard output of the job to a file, overwriting it.",
     "Synopsis\n       -oo output_file\n\nConflicting options\n       -o\n\nDescription\n       Writes the standard output of the job to a file, overwriting it.\n"},
    {"-outdir", "io", "Gives the output directory of the job.",
     "Synopsis\n       -outdir output_directory\n\nConflicting options\n       none\n\nDescription\n       Gives the output directory of the job.\n"},
    {"-p", "limit", "Sets a limit on the number of processes of the job.",
     "Synopsis\n       -p process_limit\n\nConflicting options\n       none\n\nDescription\n       Sets a limit on the number of processes of the job.\n"},
    {"-pack", "pack", "Submits the jobs of a file in one request.",
     "Synopsis\n       -pack job_submission_file\n\nConflicting options\n       none\n\nDescription\n       Submits the jobs of a file in one request.\n"},
    {"-ptl", "limit", "Sets the pending time limit of the job.",
     "Synopsis\n       -ptl [hour:]minute\n\nConflicting options\n       none\n\nDescription\n       Sets the pending time limit of the job.\n"},
    {"-q", "properties", "Submits the job to one of the queues.",
     "Synopsis\n       -q \"queue_name ...\"\n\nConflicting options\n       none\n\nDescription\n       Submits the job to one of the queues.\n"},
    {"-r", "properties", "Makes the job rerunnable.",
     "Synopsis\n       -r\n\nConflicting options\n       -rn\n\nDescription\n       Makes the job rerunnable.\n"},
    {"-rn", "properties", "Makes the job not rerunnable.",
     "Synopsis\n       -rn\n\nConflicting options\n       -r\n\nDescription\n       Makes the job not rerunnable.\n"},
    {"-rnc", "properties", "Runs a command when the job is resized.",
     "Synopsis\n       -rnc resize_notify_command\n\nConflicting options\n       none\n\nDescription\n       Runs a command when the job is resized.\n"},
    {"-s", "properties", "Sends a signal when the job reaches its run window end.",
     "Synopsis\n       -s signal\n\nConflicting options\n       none\n\nDescription\n       Sends a signal when the job reaches its run window end.\n"},
    {"-sla", "properties", "Attaches the job to a service class.",
     "Synopsis\n       -sla service_class_name\n\nConflicting options\n       none\n\nDescription\n       Attaches the job to a service class.\n"},
    {"-smt", "properties", "Gives the simultaneous multithreading level of the job.",
     "Synopsis\n       -smt threads\n\nConflicting options\n       none\n\nDescription\n       Gives the simultaneous multithreading level of the job.\n"},
    {"-sp", "properties", "Gives the user-assigned priority of the job.",
     "Synopsis\n       -sp priority\n\nConflicting options\n       none\n\nDescription\n       Gives the user-assigned priority of the job.\n"},
    {"-stage", "properties", "Gives the data staging options of the job.",
     "Synopsis\n       -stage \"stage_options\"\n\nConflicting options\n       none\n\nDescription\n       Gives the data staging options of the job.\n"},
    {"-step_cgroup", "properties", "Puts each job step into a control group of its own.",
     "Synopsis\n       -step_cgroup y | n\n\nConflicting options\n       none\n\nDescription\n       Puts each job step into a control group of its own.\n"},
    {"-t", "schedule", "Gives the termination deadline of the job.",
     "Synopsis\n       -t [[year:][month:]day:]hour:minute\n\nConflicting options\n       none\n\nDescription\n       Gives the termination deadline of the job.\n"},
    {"-ti", "schedule", "Evaluates the dependency condition immediately.",
     "Synopsis\n       -ti\n\nConflicting options\n       none\n\nDescription\n       Evaluates the dependency condition immediately.\n"},
    {"-tty", "io", "Writes the output of an interactive job to the terminal.",
     "Synopsis\n       -tty\n\nConflicting options\n       none\n\nDescription\n       Writes the output of an interactive job to the terminal.\n"},
    {"-u", "notify", "Sends mail to the given user.",
     "Synopsis\n       -u mail_user\n\nConflicting options\n       none\n\nDescription\n       Sends mail to the given user.\n"},
    {"-ul", "limit", "Passes the limits of the submitting shell to the job.",
     "Synopsis\n       -ul\n\nConflicting options\n       none\n\nDescription\n       Passes the limits of the submitting shell to the job.\n"},
    {"-v", "limit", "Sets a swap limit for the job.",
     "Synopsis\n       -v swap_limit\n\nConflicting options\n       none\n\nDescription\n       Sets a swap limit for the job.\n"},
    {"-w", "schedule", "Gives the dependency condition of the job.",
     "Synopsis\n       -w \"dependency_expression\"\n\nConflicting options\n       none\n\nDescription\n       Gives the dependency condition of the job.\n"},
    {"-wa", "properties", "Gives the action taken before a job-control action.",
     "Synopsis\n       -wa job_warning_action\n\nConflicting options\n       none\n\nDescription\n       Gives the action taken before a job-control action.\n"},
    {"-wt", "properties", "Gives the time before a job-control action at which the warning action is taken.",
     "Synopsis\n       -wt job_action_warning_time\n\nConflicting options\n       none\n\nDescription\n       Gives the time before a job-control action at which the warning action is taken.\n"},
    {"-x", "schedule", "Asks for exclusive use of the execution hosts.",
     "Synopsis\n       -x\n\nConflicting options\n       none\n\nDescription\n       Asks for exclusive use of the execution hosts.\n"},
    {NULL, NULL, NULL, NULL},
};
