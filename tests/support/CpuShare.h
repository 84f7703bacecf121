// The share of a core the process uses while the event loop runs, for the
// benchmarks that measure a receive path at a given line rate.
#pragma once

class TCpuShare {
public:
    // Runs the event loop for ms (as Idle does) and adds the process's CPU
    // time and the wall time it took; returns the wall seconds.
    double Idle(int ms);

    double CpuSeconds() const { return FCpu; }
    double WallSeconds() const { return FWall; }
    // CPU seconds over wall seconds, of all threads together; 0 before any run.
    double Share() const { return FWall > 0 ? FCpu / FWall : 0.0; }

private:
    double FCpu = 0;
    double FWall = 0;
};
