// Cairo font faces for the families of text boxes, opened from the same font
// files the helper's text measurer picks for a family, weight and slant.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace plvmac_sim {

class Faces {
 public:
  static Faces& shared();
  // Null when no face at all can be opened.
  cairo_font_face_t* face(const std::string& family, bool bold, bool italic);

 private:
  Faces();
  ~Faces();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::map<std::tuple<std::string, bool, bool>, cairo_font_face_t*> cache_;
};

}  // namespace plvmac_sim
