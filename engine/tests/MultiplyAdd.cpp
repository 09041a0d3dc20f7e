// Built as for a processor with fused multiply-add (see CMakeLists.txt), so
// that the tree's floating-point settings decide whether a * b + c is fused.
#include "engine/tests/MultiplyAdd.h"

double MultiplyAdd(double a, double b, double c) { return a * b + c; }

float MultiplyAdd(float a, float b, float c) { return a * b + c; }
