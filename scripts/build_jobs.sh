# Sourced by run.sh and test.sh: sets cores (the cores this run may use), jobs (compilers at
# once), memory_mb and late_gc.
# Parallel jobs: the cores this run may use (nproc sees the affinity mask but not a container's
# CPU quota), and no more compilers than memory holds: a batch of the program takes up to 3 GB,
# and a machine short of memory swaps or kills compilers instead of building.
cores=$(nproc)
if [ -r /sys/fs/cgroup/cpu.max ]; then
  read -r quota period < /sys/fs/cgroup/cpu.max || true
  if [ "${quota:-max}" != max ] && [ "${period:-0}" -gt 0 ]; then
    quota_cores=$(((quota + period - 1) / period))
    if [ "$quota_cores" -lt "$cores" ]; then cores=$quota_cores; fi
  fi
fi
# The same limits under the older cgroup layout.
if [ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ] && [ -r /sys/fs/cgroup/cpu/cpu.cfs_period_us ]; then
  quota=$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us)
  period=$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)
  if [ "$quota" -gt 0 ] && [ "$period" -gt 0 ]; then
    quota_cores=$(((quota + period - 1) / period))
    if [ "$quota_cores" -lt "$cores" ]; then cores=$quota_cores; fi
  fi
fi
memory_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
if [ -r /sys/fs/cgroup/memory.max ] && [ "$(cat /sys/fs/cgroup/memory.max)" != max ]; then
  limit_kb=$(($(cat /sys/fs/cgroup/memory.max) / 1024))
  if [ "$limit_kb" -lt "$memory_kb" ]; then memory_kb=$limit_kb; fi
fi
if [ -r /sys/fs/cgroup/memory/memory.limit_in_bytes ]; then
  limit_kb=$(($(cat /sys/fs/cgroup/memory/memory.limit_in_bytes) / 1024))
  if [ "$limit_kb" -lt "$memory_kb" ]; then memory_kb=$limit_kb; fi
fi
memory_mb=$((memory_kb / 1024))
jobs=$((memory_mb / 3300))
if [ "$jobs" -gt "$cores" ]; then jobs=$cores; fi
if [ "$jobs" -lt 1 ]; then jobs=1; fi
# Letting GCC collect its garbage later compiles a batch about 8% faster, for up to 0.6 GB more:
# CI does so where memory holds as many compilers that way.
late_gc=0
if [ $((jobs * 4000)) -le "$memory_mb" ]; then late_gc=1; fi
