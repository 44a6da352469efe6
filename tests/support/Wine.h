#pragma once

// Whether this Windows test program runs under Wine on Linux rather than on Windows itself; false
// in the Linux build. A test that finds Wine behaving unlike Windows skips there, saying why.
bool runningUnderWine();
