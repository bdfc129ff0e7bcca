// 4 x 4 float matrices as GL keeps them (column-major), with the products
// and transforms worked in the order a GL 1.1 implementation works them in
// single precision, so vertices land where the desktop GL puts them.
#pragma once

namespace gl11 {

struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// product = a * b
void Multiply(float* product, const float* a, const float* b);
// m = m * b
void MultiplyInPlace(Matrix* m, const float* b);
void Translate(Matrix* m, float x, float y, float z);
void Scale(Matrix* m, float x, float y, float z);
// Degrees about (x, y, z); an axis shorter than 1e-4 leaves m as it is.
void Rotate(Matrix* m, float angle, float x, float y, float z);
// Worked in single precision, as the desktop GL does.
void Ortho(Matrix* m, float left, float right, float bottom, float top, float nearVal, float farVal);
void Frustum(Matrix* m, float left, float right, float bottom, float top, float nearVal, float farVal);
// The transposed inverse of the upper 3 x 3 (the normal matrix), column-major.
void NormalMatrix(const Matrix& modelview, float* out9);

}  // namespace gl11
