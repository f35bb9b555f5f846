// fdlibm 5.3's sine and cosine: the kernels on [-pi/4, pi/4] and the
// argument reduction, with fdlibm's coefficients (given here by their bit
// patterns so no decimal conversion can change them) and its thresholds.
#include <bit>
#include <cmath>
#include <cstdint>

#include "plv_pptx_engine/js_math/js_math.h"

namespace plv_pptx_engine::js_math {
namespace {

// Holds the sign, the exponent and the top 20 fraction bits. With the sign masked off, these words
// order as integers the way the magnitudes do, which is what the threshold tests below rely on.
std::int32_t high_word(double x) {
  return static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(x) >> 32);
}
// Unsigned, so that from_words can OR it in without a sign extension spilling over the high half.
std::uint32_t low_word(double x) {
  return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x));
}
constexpr double from_words(std::uint32_t hi, std::uint32_t lo) {
  return std::bit_cast<double>((static_cast<std::uint64_t>(hi) << 32) | lo);
}

// __kernel_sin
constexpr double S1 = from_words(0xBFC55555, 0x55555549);  // -1.66666666666666324348e-01
constexpr double S2 = from_words(0x3F811111, 0x1110F8A6);  //  8.33333333332248946124e-03
constexpr double S3 = from_words(0xBF2A01A0, 0x19C161D5);  // -1.98412698298579493134e-04
constexpr double S4 = from_words(0x3EC71DE3, 0x57B1FE7D);  //  2.75573137070700676789e-06
constexpr double S5 = from_words(0xBE5AE5E6, 0x8A2B9CEB);  // -2.50507602534068634195e-08
constexpr double S6 = from_words(0x3DE5D93A, 0x5ACFD57C);  //  1.58969099521155010221e-10

// __kernel_cos
constexpr double C1 = from_words(0x3FA55555, 0x5555554C);  //  4.16666666666666019037e-02
constexpr double C2 = from_words(0xBF56C16C, 0x16C15177);  // -1.38888888888741095749e-03
constexpr double C3 = from_words(0x3EFA01A0, 0x19CB1590);  //  2.48015872894767294178e-05
constexpr double C4 = from_words(0xBE927E4F, 0x809C52AD);  // -2.75573143513906633035e-07
constexpr double C5 = from_words(0x3E21EE9E, 0xBDB4B1C4);  //  2.08757232129817482790e-09
constexpr double C6 = from_words(0xBDA8FAE9, 0xBE8838D4);  // -1.13596475577881948265e-11

// __ieee754_rem_pio2
constexpr double invpio2 = from_words(0x3FE45F30, 0x6DC9C883);  // 6.36619772367581382433e-01
// Keeping only 33 bits leaves 20 spare in a double, so n * pio2_1 is exact for the medium range,
// where n stays within about 2^19. The tail constants carry what was cut off.
constexpr double pio2_1 = from_words(0x3FF921FB, 0x54400000);   // first 33 bits of pi/2
constexpr double pio2_1t = from_words(0x3DD0B461, 0x1A626331);  // pi/2 - pio2_1
constexpr double pio2_2 = from_words(0x3DD0B461, 0x1A600000);   // second 33 bits of pi/2
constexpr double pio2_2t = from_words(0x3BA3198A, 0x2E037073);  // pi/2 - (pio2_1 + pio2_2)
constexpr double pio2_3 = from_words(0x3BA3198A, 0x2E000000);   // third 33 bits of pi/2
constexpr double pio2_3t = from_words(0x397B839A, 0x252049C1);  // pi/2 - (pio2_1 + pio2_2 + pio2_3)

// High words of n * pi/2 for n = 1 to 32.
constexpr std::int32_t npio2_hw[] = {
    0x3FF921FB, 0x400921FB, 0x4012D97C, 0x401921FB, 0x401F6A7A, 0x4022D97C, 0x4025FDBB,
    0x402921FB, 0x402C463A, 0x402F6A7A, 0x4031475C, 0x4032D97C, 0x40346B9C, 0x4035FDBB,
    0x40378FDB, 0x403921FB, 0x403AB41B, 0x403C463A, 0x403DD85A, 0x403F6A7A, 0x40407E4C,
    0x4041475C, 0x4042106C, 0x4042D97C, 0x4043A28C, 0x40446B9C, 0x404534AC, 0x4045FDBB,
    0x4046C6CB, 0x40478FDB, 0x404858EB, 0x404921FB,
};

// 2/pi in 24-bit chunks, for the large-argument reduction.
constexpr std::int32_t two_over_pi[] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, 0x95993C, 0x439041, 0xFE5163,
    0xABDEBB, 0xC561B7, 0x246E3A, 0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129,
    0xA73EE8, 0x8235F5, 0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41, 0x3991D6, 0x398353, 0x39F49C,
    0x845F8B, 0xBDF928, 0x3B1FF8, 0x97FFDE, 0x05980F, 0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF,
    0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D, 0x7527BA, 0xC7EBE5, 0xF17B3D, 0x0739F7, 0x8A5292,
    0xEA6BFB, 0x5FB11F, 0x8D5D08, 0x560330, 0x46FC7B, 0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3,
    0x91615E, 0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880, 0x4D7327, 0x310606, 0x1556CA,
    0x73A8C9, 0x60E27B, 0xC08C6B,
};
constexpr int kTwoOverPiChunks = sizeof(two_over_pi) / sizeof(two_over_pi[0]);

// __kernel_rem_pio2: pi/2 in 24-bit pieces.
constexpr double PIo2[] = {
    from_words(0x3FF921FB, 0x40000000),  // 1.57079625129699707031e+00
    from_words(0x3E74442D, 0x00000000),  // 7.54978941586159635335e-08
    from_words(0x3CF84698, 0x80000000),  // 5.39030252995776476554e-15
    from_words(0x3B78CC51, 0x60000000),  // 3.28200341580791294123e-22
    from_words(0x39F01B83, 0x80000000),  // 1.27065575308067607349e-29
    from_words(0x387A2520, 0x40000000),  // 1.22933308981111328932e-36
    from_words(0x36E38222, 0x80000000),  // 2.73370053816464559624e-44
    from_words(0x3569F31D, 0x00000000),  // 2.16741683877804819444e-51
};

// The bit patterns above and fdlibm's decimal constants must agree.
static_assert(S1 == -1.66666666666666324348e-01);
static_assert(S2 == 8.33333333332248946124e-03);
static_assert(S3 == -1.98412698298579493134e-04);
static_assert(S4 == 2.75573137070700676789e-06);
static_assert(S5 == -2.50507602534068634195e-08);
static_assert(S6 == 1.58969099521155010221e-10);
static_assert(C1 == 4.16666666666666019037e-02);
static_assert(C2 == -1.38888888888741095749e-03);
static_assert(C3 == 2.48015872894767294178e-05);
static_assert(C4 == -2.75573143513906633035e-07);
static_assert(C5 == 2.08757232129817482790e-09);
static_assert(C6 == -1.13596475577881948265e-11);
static_assert(invpio2 == 6.36619772367581382433e-01);
static_assert(PIo2[0] == 1.57079625129699707031e+00);
static_assert(PIo2[1] == 7.54978941586159635335e-08);
static_assert(PIo2[2] == 5.39030252995776476554e-15);
static_assert(PIo2[3] == 3.28200341580791294123e-22);
static_assert(PIo2[4] == 1.27065575308067607349e-29);
static_assert(PIo2[5] == 1.22933308981111328932e-36);
static_assert(PIo2[6] == 2.73370053816464559624e-44);
static_assert(PIo2[7] == 2.16741683877804819444e-51);

// 2^24 and its inverse, which move a value up or down by one 24-bit piece.
constexpr double two24 = 1.67772160000000000000e+07;
constexpr double twon24 = 5.96046447753906250000e-08;

// fdlibm's __kernel_rem_pio2 for double precision (prec 2): x holds the
// argument in nx 24-bit pieces scaled by 2^-e0; y receives the reduced value
// in two parts; returns the low three bits of n.
int kernel_rem_pio2(const double* x, double* y, int e0, int nx) {
  const int jk = 4;  // init_jk[prec] for prec 2
  const int jp = jk;
  int iq[20] = {};
  double f[20] = {}, fq[20] = {}, q[20] = {};

  const int jx = nx - 1;
  // Index of the first piece of 2/pi that matters: earlier ones add only multiples of 8 to n. For
  // x = 2^73, e0 is 50, so jv is 1 and q0 is 50 - 48 = 2. q0 never exceeds 2, which is why the
  // masks further down handle just 1 and 2.
  int jv = (e0 - 3) / 24;
  if (jv < 0) jv = 0;
  int q0 = e0 - 24 * (jv + 1);

  // Pieces past the end of the table read as zero.
  auto ipio2 = [](int j) { return j < kTwoOverPiChunks ? two_over_pi[j] : 0; };

  int j = jv - jx;
  const int m = jx + jk;
  for (int i = 0; i <= m; ++i, ++j) f[i] = j < 0 ? 0.0 : static_cast<double>(ipio2(j));

  // Each q[i] gathers the products of equal scale. The factors are integers of at most 24 bits and
  // at most three products are added, so the sums are exact in a double.
  for (int i = 0; i <= jk; ++i) {
    double fw = 0.0;
    for (j = 0; j <= jx; ++j) fw += x[j] * f[jx + i - j];
    q[i] = fw;
  }

  int jz = jk;
  int n = 0;
  int ih = 0;
  double z;
  for (;;) {
    // Distill q[] into iq[] in reverse.
    int i = 0;
    j = jz;
    z = q[jz];
    // Keeps the low 24 bits of each term and carries the rest into the next larger one. iq[0] ends
    // up least significant, and z is left with the leading term.
    for (; j > 0; ++i, --j) {
      const double fw = static_cast<double>(static_cast<int>(twon24 * z));
      iq[i] = static_cast<int>(z - two24 * fw);
      z = q[j - 1] + fw;
    }

    z = std::scalbn(z, q0);
    // Whole multiples of 8 are full turns and can go, which also keeps the conversion to int in
    // range. n takes the integer part and z keeps the fraction.
    z -= 8.0 * std::floor(z * 0.125);
    n = static_cast<int>(z);
    z -= static_cast<double>(n);
    ih = 0;
    // With q0 above 0, the top q0 bits of the leading piece still belong to the integer, so they
    // move into n. The next bit down says whether the fraction is at least one half, and ih
    // records that.
    if (q0 > 0) {
      i = iq[jz - 1] >> (24 - q0);
      n += i;
      iq[jz - 1] -= i << (24 - q0);
      ih = iq[jz - 1] >> (23 - q0);
    } else if (q0 == 0) {
      ih = iq[jz - 1] >> 23;
    } else if (z >= 0.5) {
      ih = 2;
    }

    // A fraction of one half or more is replaced by 1 minus itself and n goes up by one, so the
    // result lies within pi/4 of zero; the sign is put back when y is written.
    if (ih > 0) {
      n += 1;
      int carry = 0;
      // Subtracts the pieces from 1 starting at the least significant: zeros stay, the first
      // non-zero piece is taken from 2^24 and later ones from 2^24 - 1. Pieces 0, 5, 7 become 0,
      // 0xfffffb, 0xfffff8.
      for (i = 0; i < jz; ++i) {
        j = iq[i];
        if (carry == 0) {
          if (j != 0) {
            carry = 1;
            iq[i] = 0x1000000 - j;
          }
        } else {
          iq[i] = 0xffffff - j;
        }
      }
      // The subtraction also set the top q0 bits, which were already moved into n, so they are
      // cleared again.
      if (q0 > 0) {
        switch (q0) {
          case 1:
            iq[jz - 1] &= 0x7fffff;
            break;
          case 2:
            iq[jz - 1] &= 0x3fffff;
            break;
        }
      }
      if (ih == 2) {
        z = 1.0 - z;
        // The lower pieces borrowed one unit from z, whose last place is worth 2^q0.
        if (carry != 0) z -= std::scalbn(1.0, q0);
      }
    }

    // Recompute with more terms of 2/pi when the result cancelled to 0.
    if (z == 0.0) {
      j = 0;
      // On the first pass jz equals jk, so nothing is examined and a zero z always brings in more
      // pieces.
      for (i = jz - 1; i >= jk; --i) j |= iq[i];
      if (j == 0) {
        int k = 1;
        while (iq[jk - k] == 0) ++k;
        // Adds k further terms, one for each leading piece found to be zero plus one, and then
        // distills everything again from the start.
        for (i = jz + 1; i <= jz + k; ++i) {
          f[jx + i] = static_cast<double>(ipio2(jv + i));
          double fw = 0.0;
          for (j = 0; j <= jx; ++j) fw += x[j] * f[jx + i - j];
          q[i] = fw;
        }
        jz += k;
        continue;
      }
    }
    break;
  }

  // Chop off zero terms.
  if (z == 0.0) {
    // Every leading zero piece dropped lowers the scale by 24 bits, so q0 must move together with
    // jz.
    jz -= 1;
    q0 -= 24;
    while (iq[jz] == 0) {
      --jz;
      q0 -= 24;
    }
  } else {
    // Back to an integer scale, where z may need two pieces if it reaches 2^24.
    z = std::scalbn(z, -q0);
    if (z >= two24) {
      const double fw = static_cast<double>(static_cast<int>(twon24 * z));
      iq[jz] = static_cast<int>(z - two24 * fw);
      jz += 1;
      q0 += 24;
      iq[jz] = static_cast<int>(fw);
    } else {
      iq[jz] = static_cast<int>(z);
    }
  }

  double fw = std::scalbn(1.0, q0);
  for (int i = jz; i >= 0; --i) {
    q[i] = fw * static_cast<double>(iq[i]);
    fw *= twon24;
  }

  // Multiplies the fraction by pi/2, again gathering products of equal scale; fq[0] is the largest
  // sum.
  for (int i = jz; i >= 0; --i) {
    fw = 0.0;
    for (int k = 0; k <= jp && k <= jz - i; ++k) fw += PIo2[k] * q[i + k];
    fq[jz - i] = fw;
  }

  fw = 0.0;
  // Adds from the smallest term up to lose less to rounding. y[1] then recovers what y[0] could
  // not hold, by taking the sum from the largest term and adding the others back.
  for (int i = jz; i >= 0; --i) fw += fq[i];
  y[0] = ih == 0 ? fw : -fw;
  fw = fq[0] - fw;
  for (int i = 1; i <= jz; ++i) fw += fq[i];
  y[1] = ih == 0 ? fw : -fw;
  return n & 7;
}

}  // namespace

// Sine of x + y, where y is the small tail left by the reduction. iy of 0 states that the tail is
// zero and skips its terms. x must lie within about pi/4 of zero.
double kernel_sin(double x, double y, int iy) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix < 0x3e400000) {  // |x| < 2^-27
    // Returning x itself keeps the sign of a negative zero.
    if (static_cast<int>(x) == 0) return x;
  }
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (iy == 0) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// Cosine of x + y, with the tail entering as -x * y.
double kernel_cos(double x, double y) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix < 0x3e400000) {  // |x| < 2^-27
    if (static_cast<int>(x) == 0) return 1.0;
  }
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  if (ix < 0x3FD33333) return 1.0 - (0.5 * z - (z * r - x * y));  // |x| < 0.3
  double qx;
  if (ix > 0x3fe90000) {  // |x| > 0.78125
    qx = 0.28125;
  } else {
    // Taking 2 from the exponent field divides by 4: 0.5 gives 0.125. With the low word zero, 1 -
    // qx is exact, so splitting it off saves the bits that 1 - z / 2 would round away.
    qx = from_words(static_cast<std::uint32_t>(ix - 0x00200000), 0);  // |x| / 4
  }
  const double hz = 0.5 * z - qx;
  const double a = 1.0 - qx;
  return a - (hz - (z * r - x * y));
}

// Finds n and y0 + y1 = x - n * pi/2, with y1 holding the part y0 rounds off. The sin and cos
// below call it only between pi/4 and the medium limit.
RemPio2 rem_pio2(double x) {
  const std::int32_t hx = high_word(x);
  const std::int32_t ix = hx & 0x7fffffff;
  RemPio2 out;
  if (ix <= 0x3fe921fb) {  // |x| <= pi/4: nothing to reduce
    out.y0 = x;
    out.y1 = 0;
    return out;
  }
  if (ix < 0x4002d97c) {  // |x| < 3pi/4: n = +-1
    if (hx > 0) {
      double z = x - pio2_1;
      if (ix != 0x3ff921fb) {  // 33 + 53 bits of pi are enough
        out.y0 = z - pio2_1t;
        out.y1 = (z - out.y0) - pio2_1t;
      } else {  // near pi/2: 33 + 33 + 53 bits
        // Close to pi/2 the subtraction cancels most leading bits, so a longer form of the
        // constant is needed to fill the result.
        z -= pio2_2;
        out.y0 = z - pio2_2t;
        out.y1 = (z - out.y0) - pio2_2t;
      }
      out.n = 1;
    } else {
      double z = x + pio2_1;
      if (ix != 0x3ff921fb) {
        out.y0 = z + pio2_1t;
        out.y1 = (z - out.y0) + pio2_1t;
      } else {
        z += pio2_2;
        out.y0 = z + pio2_2t;
        out.y1 = (z - out.y0) + pio2_2t;
      }
      out.n = -1;
    }
    return out;
  }
  if (ix <= 0x413921fb) {  // |x| <= 2^19 * pi/2: medium size
    const double t = std::fabs(x);
    // The nearest multiple of pi/2: for 10 this is 6.87 cut to 6, leaving r about 0.5752.
    const int n = static_cast<int>(t * invpio2 + 0.5);
    const double fn = static_cast<double>(n);
    double r = t - fn * pio2_1;
    double w = fn * pio2_1t;  // first round good to 85 bits
    double y0;
    // The table lookup is valid because n is at least 1 here. A high word different from that of n
    // * pi/2 means little cancellation, and one round is enough.
    if (n < 32 && ix != npio2_hw[n - 1]) {
      y0 = r - w;  // no cancellation
    } else {
      const std::int32_t j = ix >> 20;
      y0 = r - w;
      // Counts how many exponent steps the result fell below the argument, that is, how many
      // leading bits cancelled.
      std::int32_t i = j - ((high_word(y0) >> 20) & 0x7ff);
      if (i > 16) {  // second round, good to 118 bits
        double tt = r;
        w = fn * pio2_2;
        r = tt - w;
        // The bracket is the rounding error of the subtraction just made, folded into the next
        // correction.
        w = fn * pio2_2t - ((tt - r) - w);
        y0 = r - w;
        i = j - ((high_word(y0) >> 20) & 0x7ff);
        if (i > 49) {  // third round, 151 bits, covers every case
          tt = r;
          w = fn * pio2_3;
          r = tt - w;
          w = fn * pio2_3t - ((tt - r) - w);
          y0 = r - w;
        }
      }
    }
    const double y1 = (r - y0) - w;
    // The work was done on |x|; negating n and both parts gives the answer for a negative x.
    if (hx < 0) {
      out.n = -n;
      out.y0 = -y0;
      out.y1 = -y1;
    } else {
      out.n = n;
      out.y0 = y0;
      out.y1 = y1;
    }
    return out;
  }
  if (ix >= 0x7ff00000) {  // infinite or NaN
    // Gives NaN for infinities as well as for NaN.
    out.y0 = out.y1 = x - x;
    return out;
  }
  // Large arguments: split |x| into three 24-bit pieces of z = |x| * 2^-e0.
  const int e0 = (ix >> 20) - 1046;  // ilogb(z) - 23
  // Sets the exponent so that z lies in [2^23, 2^24), and each conversion to int below takes
  // exactly the next 24 bits.
  double z = from_words(static_cast<std::uint32_t>(ix - (e0 << 20)), low_word(x));
  double tx[3];
  for (int i = 0; i < 2; ++i) {
    tx[i] = static_cast<double>(static_cast<int>(z));
    z = (z - tx[i]) * two24;
  }
  tx[2] = z;
  // Drops zero pieces from the end. The first piece is never zero, so the loop stops; x = 2^73
  // leaves just one.
  int nx = 3;
  while (tx[nx - 1] == 0.0) --nx;
  double y[2];
  const int n = kernel_rem_pio2(tx, y, e0, nx);
  if (hx < 0) {
    out.n = -n;
    out.y0 = -y[0];
    out.y1 = -y[1];
  } else {
    out.n = n;
    out.y0 = y[0];
    out.y1 = y[1];
  }
  return out;
}

namespace {
// Above this high word the reference leaves fdlibm for the platform's own
// functions.
constexpr std::int32_t kMediumLimit = 0x413921fb;
}  // namespace

double sin(double x) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) return kernel_sin(x, 0.0, 0);
  if (ix >= 0x7ff00000) return x - x;
  if (ix > kMediumLimit) return std::sin(x);
  const RemPio2 r = rem_pio2(x);
  // The low two bits pick the quadrant, also for a negative n: -1 & 3 is 3. For sin(3), n is 2 and
  // the remainder -0.1416, so the result is -sin(-0.1416), about 0.1411.
  switch (r.n & 3) {
    case 0:
      return kernel_sin(r.y0, r.y1, 1);
    case 1:
      return kernel_cos(r.y0, r.y1);
    case 2:
      return -kernel_sin(r.y0, r.y1, 1);
    default:
      return -kernel_cos(r.y0, r.y1);
  }
}

double cos(double x) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) return kernel_cos(x, 0.0);
  if (ix >= 0x7ff00000) return x - x;
  if (ix > kMediumLimit) return std::cos(x);
  const RemPio2 r = rem_pio2(x);
  // The same quadrants, one step on from sine: cos(2) has n = 1 and remainder 0.4292, giving
  // -sin(0.4292), about -0.4161.
  switch (r.n & 3) {
    case 0:
      return kernel_cos(r.y0, r.y1);
    case 1:
      return -kernel_sin(r.y0, r.y1, 1);
    case 2:
      return -kernel_cos(r.y0, r.y1);
    default:
      return kernel_sin(r.y0, r.y1, 1);
  }
}

}  // namespace plv_pptx_engine::js_math
