/*
 * Builds and combines transforms by multiplying on the right, so the transform given last is the
 * first to act on a vertex. Rotate, Ortho and Frustum fill a local matrix and hand it to
 * MultiplyInPlace, while Translate and Scale write their product straight into the target,
 * touching just the columns it changes. NormalMatrix stands apart: it reads a modelview and writes
 * nine floats. Nothing is kept between calls.
 */
#include "gl11/matrix.h"

#include <cmath>
#include <cstring>

namespace gl11 {

// Here ai0 to ai3 are row i of a, and each line below takes their dot product with one column of
// b. The result is gathered in p and copied at the end, so product may be the same array as a or
// b; MultiplyInPlace depends on this.
void Multiply(float* product, const float* a, const float* b) {
    float p[16];
    for (int i = 0; i < 4; ++i) {
        const float ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
        p[i] = ai0 * b[0] + ai1 * b[1] + ai2 * b[2] + ai3 * b[3];
        p[4 + i] = ai0 * b[4] + ai1 * b[5] + ai2 * b[6] + ai3 * b[7];
        p[8 + i] = ai0 * b[8] + ai1 * b[9] + ai2 * b[10] + ai3 * b[11];
        p[12 + i] = ai0 * b[12] + ai1 * b[13] + ai2 * b[14] + ai3 * b[15];
    }
    std::memcpy(product, p, sizeof p);
}

void MultiplyInPlace(Matrix* m, const float* b) { Multiply(m->m, m->m, b); }

void Translate(Matrix* m, float x, float y, float z) {
    float* a = m->m;
    // Multiplying by a translation changes the last column alone. Each line reads its own old
    // element and columns 0 to 2, which stay as they were, so no temporary is needed.
    a[12] = a[0] * x + a[4] * y + a[8] * z + a[12];
    a[13] = a[1] * x + a[5] * y + a[9] * z + a[13];
    a[14] = a[2] * x + a[6] * y + a[10] * z + a[14];
    a[15] = a[3] * x + a[7] * y + a[11] * z + a[15];
}

void Scale(Matrix* m, float x, float y, float z) {
    float* a = m->m;
    a[0] *= x; a[4] *= y; a[8] *= z;
    a[1] *= x; a[5] *= y; a[9] *= z;
    a[2] *= x; a[6] *= y; a[10] *= z;
    a[3] *= x; a[7] *= y; a[11] *= z;
}

// An axis along x, y or z takes its entries straight from s and c, and the sign of that component
// picks the direction; its length plays no part there. Other axes go through the general formula.
void Rotate(Matrix* target, float angle, float x, float y, float z) {
    const float s = std::sin(static_cast<float>(angle * M_PI / 180.0));
    const float c = std::cos(static_cast<float>(angle * M_PI / 180.0));
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
#define M(row, col) m[(col) * 4 + (row)]
    bool done = false;
    // A rotation about one axis is written out exactly.
    if (x == 0.0f) {
        if (y == 0.0f) {
            if (z != 0.0f) {
                done = true;
                M(0, 0) = c;
                M(1, 1) = c;
                if (z < 0.0f) {
                    M(0, 1) = s;
                    M(1, 0) = -s;
                } else {
                    M(0, 1) = -s;
                    M(1, 0) = s;
                }
            }
        } else if (z == 0.0f) {
            done = true;
            M(0, 0) = c;
            M(2, 2) = c;
            if (y < 0.0f) {
                M(0, 2) = -s;
                M(2, 0) = s;
            } else {
                M(0, 2) = s;
                M(2, 0) = -s;
            }
        }
    } else if (y == 0.0f && z == 0.0f) {
        done = true;
        M(1, 1) = c;
        M(2, 2) = c;
        if (x < 0.0f) {
            M(1, 2) = s;
            M(2, 1) = -s;
        } else {
            M(1, 2) = -s;
            M(2, 1) = s;
        }
    }
    if (!done) {
        const float mag = std::sqrt(x * x + y * y + z * z);
        // An all-zero axis also arrives here, as no branch above sets done for it, and leaves
        // before the divisions by mag.
        if (mag <= 1.0e-4f) return;  // no rotation
        x /= mag;
        y /= mag;
        z /= mag;
        const float xx = x * x, yy = y * y, zz = z * z;
        const float xy = x * y, yz = y * z, zx = z * x;
        const float xs = x * s, ys = y * s, zs = z * s;
        const float one_c = 1.0f - c;
        M(0, 0) = (one_c * xx) + c;
        M(0, 1) = (one_c * xy) - zs;
        M(0, 2) = (one_c * zx) + ys;
        M(1, 0) = (one_c * xy) + zs;
        M(1, 1) = (one_c * yy) + c;
        M(1, 2) = (one_c * yz) - xs;
        M(2, 0) = (one_c * zx) - ys;
        M(2, 1) = (one_c * yz) + xs;
        M(2, 2) = (one_c * zz) + c;
    }
#undef M
    MultiplyInPlace(target, m);
}

// Maps the box to -1..1 on each axis. With left 0 and right 640, m[0] is 2 / 640 and m[12] is -1,
// so x = 640 gives 2 - 1 = 1. The two limits of a pair must differ, since their difference is a
// divisor.
void Ortho(Matrix* target, float left, float right, float bottom, float top, float nearVal, float farVal) {
    float m[16] = {0};
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (farVal - nearVal);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(farVal + nearVal) / (farVal - nearVal);
    m[15] = 1.0f;
    MultiplyInPlace(target, m);
}

void Frustum(Matrix* target, float left, float right, float bottom, float top, float nearVal, float farVal) {
    float m[16] = {0};
    m[0] = (2.0f * nearVal) / (right - left);
    m[5] = (2.0f * nearVal) / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    m[10] = -(farVal + nearVal) / (farVal - nearVal);
    // Puts -z into w, for which m[15] stays 0. With near 1 and far 3, m[10] is -2 and m[14] is -3,
    // so z = -1 gives -1 / 1 and z = -3 gives 3 / 3 after the divide.
    m[11] = -1.0f;
    m[14] = -(2.0f * farVal * nearVal) / (farVal - nearVal);
    MultiplyInPlace(target, m);
}

void NormalMatrix(const Matrix& modelview, float* out) {
    const float* a = modelview.m;
    // Upper 3 x 3, a(row, col) = a[col * 4 + row].
    const float a00 = a[0], a01 = a[4], a02 = a[8];
    const float a10 = a[1], a11 = a[5], a12 = a[9];
    const float a20 = a[2], a21 = a[6], a22 = a[10];
    // The order of the products carries each cofactor's sign. A scale of (2, 1, 1) gives c00 = 1,
    // c11 = c22 = 2 and det = 2, hence the diagonal 0.5, 1, 1.
    const float c00 = a11 * a22 - a12 * a21;
    const float c01 = a12 * a20 - a10 * a22;
    const float c02 = a10 * a21 - a11 * a20;
    const float det = a00 * c00 + a01 * c01 + a02 * c02;
    // A singular matrix yields nine zeros instead of a division by zero.
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    // inverse(row, col) = cofactor(col, row) / det; the normal matrix is its
    // transpose, so normal(row, col) = cofactor(row, col) / det.
    const float c10 = a02 * a21 - a01 * a22;
    const float c11 = a00 * a22 - a02 * a20;
    const float c12 = a01 * a20 - a00 * a21;
    const float c20 = a01 * a12 - a02 * a11;
    const float c21 = a02 * a10 - a00 * a12;
    const float c22 = a00 * a11 - a01 * a10;
    // Column-major 3 x 3.
    out[0] = c00 * inv; out[3] = c01 * inv; out[6] = c02 * inv;
    out[1] = c10 * inv; out[4] = c11 * inv; out[7] = c12 * inv;
    out[2] = c20 * inv; out[5] = c21 * inv; out[8] = c22 * inv;
}

}  // namespace gl11
