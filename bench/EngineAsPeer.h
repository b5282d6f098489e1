#pragma once

// Times the engine with the peer method (PeerMethod.h), so that its figures stand in one table
// with the peer equalisers timed by WellenbildmeisterPeerHost. Before the result line it
// prints the lanes the engine ran on ("lanes: avx512"); --lanes chooses them, the default is
// the widest this processor runs.
//
//     WellenbildmeisterBenchmark --lv2perf-method off|bells|dynamic|cuts|fil4 [-t SECONDS] [--lanes sse2|avx2|avx512]
int runPeerMethod (int argc, char** argv);

// True when the arguments ask for the peer method.
bool wantsPeerMethod (int argc, char** argv);
