// vyrStaticMesh: a mesh in the engine's own binary format (version 20), in two forms: with bounds
// (Load/Save) and without (LoadParts/SaveParts). The model importers fill it from 3DS and OBJ files.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/mesh/mesh_records.h"

class MeshBuffers;
class MeshHost;

class vyrStaticMesh {
 public:
  static constexpr std::uint16_t FileVersion = 20;

  // Which form a file has is not recorded in it; the caller picks.
  enum class Form {
    WithBounds,  // header, vertices, indices, parts, materials, bounds
    Parts,       // header, vertices, indices, materials, parts
  };

  explicit vyrStaticMesh(MeshHost& host);
  ~vyrStaticMesh();

  bool Load(const std::string& fileName) { return LoadFile(fileName, Form::WithBounds); }
  bool LoadParts(const std::string& fileName) { return LoadFile(fileName, Form::Parts); }
  bool Save(const std::string& fileName) const { return SaveFile(fileName, Form::WithBounds); }
  bool SaveParts(const std::string& fileName) const { return SaveFile(fileName, Form::Parts); }

  // Loads from bytes already read; `fileName` only names the source in log lines.
  bool LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName, Form form);
  // The file image Save would write; empty while nothing is loaded.
  std::vector<std::uint8_t> Serialize(Form form) const;

  // Importers (model_import.cpp): both release the mesh first and build version 20 on success.
  bool Import3DS(const std::string& fileName, const std::string& texturePath);
  bool ImportOBJ(const std::string& fileName);
  bool Import3DSFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName,
                           const std::string& texturePath);
  bool ImportOBJFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName);

  // Frees vertices, indices, parts and materials and resets counts and bounds; version 0.
  void Release();

  // Draws one part with its material on the host's device (the device copies are made at the first
  // draw); the part's vertex count, 0 when nothing was drawn. Draw draws every part; the sum.
  int DrawPart(std::uint32_t part);
  int Draw();

  std::uint16_t GetVersion() const { return version_; }
  std::uint32_t GetVertexCount() const { return static_cast<std::uint32_t>(vertices_.size()); }
  std::uint32_t GetIndexCount() const { return static_cast<std::uint32_t>(indices_.size()); }
  std::uint32_t GetPartCount() const { return static_cast<std::uint32_t>(parts_.size()); }
  std::uint32_t GetMaterialCount() const { return static_cast<std::uint32_t>(materials_.size()); }
  const std::vector<MeshVertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint16_t>& Indices() const { return indices_; }
  const std::vector<MeshPart>& Parts() const { return parts_; }
  const std::vector<Material>& Materials() const { return materials_; }
  const MeshBounds& Bounds() const { return bounds_; }

  // Builds the mesh from data gathered elsewhere (the importers); computes the bounds from the
  // vertex positions and each part's lowest index from its faces. Version 20 on success.
  bool Assign(std::vector<MeshVertex> vertices, std::vector<std::uint16_t> indices,
              std::vector<MeshPart> parts, std::vector<Material> materials);

 private:
  bool LoadFile(const std::string& fileName, Form form);
  bool SaveFile(const std::string& fileName, Form form) const;

  MeshHost& host_;
  std::uint16_t version_ = 0;
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint16_t> indices_;
  std::vector<MeshPart> parts_;
  std::vector<Material> materials_;
  MeshBounds bounds_;
  std::unique_ptr<MeshBuffers> buffers_;
};
