"""The base runtime's table approximations (base/rtl/math.cpp) in numpy:
256-entry tables of reciprocal, reciprocal square root and square root
mantissas, applied to float32 bit patterns."""
import numpy as np


def _float_bits(x):
    """Bit pattern of the positive normal float nearest to x, the runtime's
    way (mantissa rounded half up, carrying into the exponent)."""
    exponent = 0
    while x >= 2:
        x /= 2
        exponent += 1
    while x < 1:
        x *= 2
        exponent -= 1
    return ((exponent + 127) << 23) + int((x - 1) * 8388608.0 + 0.5)


def _sqrt(x):
    r = x if x > 1 else 1.0
    for _ in range(64):
        r = 0.5 * (r + x / r)
    return r


def _tables():
    recip, rsqrt, sqrt = [], [], []
    for i in range(256):
        v = 2.0 / (1.0 + (i + 0.5) / 256.0)
        recip.append(int((v - 1.0) * 8388608.0 + 0.5))
        m = i % 128
        x = 2.0 * (1.0 + (m + 1) / 128.0) if i < 128 else 1.0 + (m + 1) / 128.0
        root = _sqrt(x)
        rsqrt.append(_float_bits(1.0 / root) - ((125 if i < 128 else 126) << 23))
        sqrt.append(_float_bits(root) - ((127 if i < 128 else 126) << 23))
    return [np.array(t, dtype=np.int64) for t in (recip, rsqrt, sqrt)]


RECIP, RSQRT, SQRT = _tables()


def _bits(x):
    return np.asarray(x, dtype=np.float32).view(np.uint32).astype(np.int64)


def _float(b):
    return (np.asarray(b, dtype=np.int64) & 0xFFFFFFFF).astype(np.uint32).view(np.float32)


def recip(x):
    b = _bits(x)
    return _float(RECIP[(b >> 15) & 0xFF] - (b & 0xFF800000) + 0x7E800001)


def recip_sqrt(x):
    """x > 0"""
    b = _bits(x)
    return _float(RSQRT[(b >> 16) & 0xFF] - ((b >> 24) << 23) + 0x5E800000)


def sqrt(x):
    """x >= 0"""
    b = _bits(x)
    return _float(SQRT[(b >> 16) & 0xFF] + (((b >> 24) + 63) << 23))
