#include "cellwright_formula/shared_tree.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace cellwright_formula::shared_tree {
namespace {

using ast::Expr;
using ast::Kind;
using ast::RefArea;

// Every node of the tree, parents before children, without recursion: long
// operator chains nest deeper than a thread's stack allows.
template <typename E, typename F>
void each_node(E& root, F&& f) {
  std::vector<E*> todo{&root};
  while (!todo.empty()) {
    E* node = todo.back();
    todo.pop_back();
    f(*node);
    if (node->kind == Kind::Array && node->rows) {
      for (auto& row : *node->rows) {
        for (auto& item : row) todo.push_back(&item);
      }
    }
    for (auto& c : node->children) todo.push_back(&c);
  }
}

// The first relative row and the first relative column the references name,
// in the order they are written.
Origin origin_of(const Expr& tree) {
  std::optional<std::uint32_t> row, col;
  // Pre-order, left to right: children are visited in the order written.
  std::vector<const Expr*> todo{&tree};
  while (!todo.empty() && !(row && col)) {
    const Expr* node = todo.back();
    todo.pop_back();
    if (node->kind == Kind::Ref && node->ref) {
      const RefArea& a = node->ref->area;
      switch (a.kind) {
        case RefArea::Kind::Cell:
        case RefArea::Kind::Area:
          if (!row && !a.a.row_abs) row = a.a.row;
          if (!col && !a.a.col_abs) col = a.a.col;
          if (a.kind == RefArea::Kind::Area) {
            if (!row && !a.b.row_abs) row = a.b.row;
            if (!col && !a.b.col_abs) col = a.b.col;
          }
          break;
        case RefArea::Kind::Rows:
          if (!row && !a.first_abs) row = a.first;
          if (!row && !a.last_abs) row = a.last;
          break;
        case RefArea::Kind::Cols:
          if (!col && !a.first_abs) col = a.first;
          if (!col && !a.last_abs) col = a.last;
          break;
      }
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) todo.push_back(&*it);
  }
  return Origin{row.value_or(0), col.value_or(0)};
}

// Moves the relative parts of an area by (dr, dc), modulo 2^32: moving by
// minus the origin and back gives the same numbers.
RefArea moved(RefArea a, std::uint32_t dr, std::uint32_t dc) {
  switch (a.kind) {
    case RefArea::Kind::Cell:
    case RefArea::Kind::Area:
      if (!a.a.row_abs) a.a.row += dr;
      if (!a.a.col_abs) a.a.col += dc;
      if (a.kind == RefArea::Kind::Area) {
        if (!a.b.row_abs) a.b.row += dr;
        if (!a.b.col_abs) a.b.col += dc;
      }
      break;
    case RefArea::Kind::Rows:
      if (!a.first_abs) a.first += dr;
      if (!a.last_abs) a.last += dr;
      break;
    case RefArea::Kind::Cols:
      if (!a.first_abs) a.first += dc;
      if (!a.last_abs) a.last += dc;
      break;
  }
  return a;
}

struct Mix {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL;
  void add(std::uint64_t w) { h = (std::rotl(h, 5) ^ w) * 0x517cc1b727220a95ULL; }
  void add(std::string_view s) {
    add(s.size());
    std::uint64_t w = 0;
    std::size_t n = 0;
    for (char c : s) {
      w = (w << 8) | static_cast<unsigned char>(c);
      if (++n == 8) {
        add(w);
        w = 0;
        n = 0;
      }
    }
    add(w);
  }
};

void add_area(Mix& m, const RefArea& a) {
  m.add(static_cast<std::uint64_t>(a.kind));
  auto anchor = [&](const ast::Anchor& x) {
    m.add((std::uint64_t{x.row} << 32) | x.col);
    m.add((x.row_abs ? 1u : 0u) | (x.col_abs ? 2u : 0u));
  };
  switch (a.kind) {
    case RefArea::Kind::Cell:
      anchor(a.a);
      break;
    case RefArea::Kind::Area:
      anchor(a.a);
      anchor(a.b);
      break;
    case RefArea::Kind::Rows:
    case RefArea::Kind::Cols:
      m.add((std::uint64_t{a.first} << 32) | a.last);
      m.add((a.first_abs ? 1u : 0u) | (a.last_abs ? 2u : 0u));
      break;
  }
}

// The kept shared trees by hash. A tree stays while any formula holds it;
// dead entries are swept when the table has doubled since the last sweep.
struct Table {
  std::mutex mutex;
  std::unordered_multimap<std::size_t, std::weak_ptr<const Expr>> trees;
  std::size_t sweep_at = 1024;

  void sweep() {
    for (auto it = trees.begin(); it != trees.end();) {
      it = it->second.expired() ? trees.erase(it) : std::next(it);
    }
    sweep_at = std::max<std::size_t>(1024, trees.size() * 2);
  }
};

Table& table() {
  static Table* t = new Table();  // never destroyed: formulas may outlive static destruction
  return *t;
}

}  // namespace

Shared share(Expr tree) {
  const Origin origin = origin_of(tree);
  const std::uint32_t dr = 0u - origin.row;
  const std::uint32_t dc = 0u - origin.col;
  each_node(tree, [&](Expr& node) {
    if (node.kind != Kind::Ref || !node.ref) return;
    node.ref->area = moved(node.ref->area, dr, dc);
    node.ref->from_origin = true;
  });
  const std::size_t h = hash(tree);
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto [first, last] = t.trees.equal_range(h);
  for (auto it = first; it != last; ++it) {
    if (auto kept = it->second.lock(); kept && *kept == tree) return Shared{std::move(kept), origin};
  }
  auto made = std::make_shared<const Expr>(std::move(tree));
  if (t.trees.size() >= t.sweep_at) t.sweep();
  t.trees.emplace(h, made);
  return Shared{std::move(made), origin};
}

Expr expand(const Expr& shared, Origin origin) {
  Expr out = shared;
  each_node(out, [&](Expr& node) {
    if (node.kind != Kind::Ref || !node.ref || !node.ref->from_origin) return;
    node.ref->area = moved(node.ref->area, origin.row, origin.col);
    node.ref->from_origin = false;
  });
  return out;
}

RefArea place(const ast::Reference& ref, Origin origin) {
  return ref.from_origin ? moved(ref.area, origin.row, origin.col) : ref.area;
}

cellwright_core::addr::RangeRef range_at(const ast::Reference& ref, Origin origin) {
  if (!ref.from_origin) return ref.range();
  ast::Reference placed;  // range() does not read the sheet
  placed.area = place(ref, origin);
  return placed.range();
}

std::size_t hash(const Expr& tree) {
  Mix m;
  each_node(tree, [&](const Expr& node) {
    m.add(static_cast<std::uint64_t>(node.kind));
    switch (node.kind) {
      case Kind::Number: {
        // 0 and -0 compare equal.
        const double x = node.number == 0 ? 0.0 : node.number;
        m.add(std::bit_cast<std::uint64_t>(x));
        break;
      }
      case Kind::Text:
      case Kind::Name:
      case Kind::Call:
        m.add(node.text_view());
        break;
      case Kind::Bool:
        m.add(node.flag ? 1 : 0);
        break;
      case Kind::Error:
        m.add(static_cast<std::uint64_t>(node.error.code()));
        break;
      case Kind::Array:
        if (node.rows) {
          m.add(node.rows->size());
          for (const auto& row : *node.rows) m.add(row.size());
        }
        break;
      case Kind::Ref:
        if (node.ref) {
          m.add(static_cast<std::uint64_t>(node.ref->sheet.kind));
          m.add(node.ref->sheet.first);
          m.add(node.ref->sheet.last);
          add_area(m, node.ref->area);
          m.add(node.ref->from_origin ? 1 : 0);
        }
        break;
      case Kind::StructRef:
        if (node.sref) m.add(node.sref->table);
        break;
      case Kind::Unary:
        m.add(static_cast<std::uint64_t>(node.unop.kind));
        break;
      case Kind::Binary:
        m.add(static_cast<std::uint64_t>(node.binop));
        break;
      default:
        break;
    }
    m.add(node.children.size());
  });
  return static_cast<std::size_t>(m.h);
}

std::size_t kept_count() {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.trees.size();
}

}  // namespace cellwright_formula::shared_tree
