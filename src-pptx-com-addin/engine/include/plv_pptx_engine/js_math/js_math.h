// Sine and cosine with the results of JavaScript engines built on fdlibm,
// bit for bit, for label positions that are compared exactly.
#pragma once

namespace plv_pptx_engine::js_math {

// x = n * pi/2 + y0 + y1, |y0 + y1| <= about pi/4.
struct RemPio2 {
  int n = 0;
  double y0 = 0;
  double y1 = 0;
};

// fdlibm's argument reduction: the small and medium ranges with three-part
// pi/2, and the large-argument reduction with the bits of 2/pi beyond.
// Infinite and NaN arguments give n 0 and NaN parts.
RemPio2 rem_pio2(double x);

// fdlibm's sin and cos for |x| up to about 1.647e6 (the medium range of the
// reduction); beyond it the platform's own sine and cosine, as the layout
// reference computes them. NaN and the infinities give NaN.
double sin(double x);
double cos(double x);

// fdlibm's kernels on [-pi/4, pi/4] (y is the tail of the argument).
double kernel_sin(double x, double y, int iy);
double kernel_cos(double x, double y);

}  // namespace plv_pptx_engine::js_math
