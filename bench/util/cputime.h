#pragma once

// CPU time used so far, in seconds: by the calling thread and by the whole
// process (its children not counted).
struct CpuTimes {
    double CallingThread = 0;
    double Process = 0;
};

CpuTimes CurrentCpuTimes();
