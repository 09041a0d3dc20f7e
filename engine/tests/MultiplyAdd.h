#pragma once

// a * b + c as the arithmetic of the effects writes it: the product rounded
// before the sum.
double MultiplyAdd(double a, double b, double c);
float MultiplyAdd(float a, float b, float c);
