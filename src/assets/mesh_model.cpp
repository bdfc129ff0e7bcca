// (stub until the loaders land)
#include "assets/mesh_model.h"

MeshModel::MeshModel() = default;
MeshModel::~MeshModel() = default;
bool MeshModel::Load(const char*) { return false; }
void MeshModel::Draw(float, float, float, float, float, float, float, float, float, float) const {}
void MeshModel::DrawTinted(float, float, float, float, float, float, float, float, float, float, float) const {}
