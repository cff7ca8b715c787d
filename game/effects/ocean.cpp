/*
 * Draws a round patch of water that follows the camera and is shaped by the wave emitters. Build
 * lays out the grid, makes the mesh and sorts its vertices for the normals; after that Animate
 * recentres the patch each frame, flattens it, adds the waves in reach and recomputes the normals.
 * vertexGrid_ ties these steps together: -1 is outside the circle, 0 is a border cell sharing the
 * rim vertex, and a positive number is a cell's own vertex. Heights are taken at world positions,
 * so the waves stay put while the grid moves.
 */
#include "game/effects/ocean.hpp"

#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace game {

namespace {
// A grid this wide would cost more memory and frame time than any view needs.
constexpr int kMaxGrid = 2048;
}  // namespace

void Ocean::start() {
    if (!Build()) return;
    auto* r = gameObject().getComponent<eng::MeshRenderer>();
    if (!r) r = gameObject().addComponent<eng::MeshRenderer>();
    // Build makes a new mesh each time, so the renderer has to be handed mesh_ after it, not
    // before.
    r->setDynamicMesh(mesh_);
}

void Ocean::update() {
    if (built_) Animate(eng::Time::deltaTime());
}

bool Ocean::Build() {
    built_ = false;
    const double cells = std::ceil(static_cast<double>(ViewDistance) / TileSize * 2);
    // Negated tests, so that a NaN fails them too, and made before the cast to int, which could
    // not hold a huge or infinite count.
    if (!(TileSize > 0) || ViewDistance <= 0 || !(cells <= kMaxGrid)) {
        eng::log::error("Ocean on '", gameObject().path(), "': no surface for TileSize ", TileSize,
                        " and ViewDistance ", ViewDistance, " (both must be above 0, and at most ", kMaxGrid,
                        " cells across)");
        return false;
    }
    n_ = static_cast<int>(cells);
    // Half the width of the grid, which centres it on the object: TileSize 10 and ViewDistance 100
    // give 20 cells a side, a centre of 95 and columns from -95 to 95.
    gridCenter_ = TileSize * static_cast<float>(n_ - 1) * 0.5f;
    const std::size_t n = static_cast<std::size_t>(n_);
    vertexGrid_.assign(n * n, -1);
    gridEdges_.assign(n * 2, 0);
    auto cell = [&](int a, int b) -> int& { return vertexGrid_[static_cast<std::size_t>(b) * n + static_cast<std::size_t>(a)]; };
    auto local = [&](int i) { return TileSize * static_cast<float>(i) - gridCenter_; };
    for (int b = 0; b < n_; ++b)
        for (int a = 0; a < n_; ++a) {
            float dx = local(a), dz = local(b);
            // Zero marks the cell as inside for now; the next pass numbers the interior cells.
            // Because inside() accepts anything from 0 up, numbering a cell does not upset the
            // tests of its neighbours.
            if (std::sqrt(dx * dx + dz * dz) < static_cast<float>(ViewDistance)) cell(a, b) = 0;
        }

    auto mesh = std::make_shared<eng::Mesh>();
    std::vector<eng::Vec3>& pos = mesh->positions;
    // Takes index 0, so own vertices start at 1, and border cells, still 0, all lead here. The
    // outermost triangles therefore slope down below the water instead of ending in an open edge.
    pos.push_back({0, -2.0f * static_cast<float>(ViewDistance), 0});  // the rim vertex
    auto inside = [&](int a, int b) { return cell(a, b) >= 0; };
    for (int b = 0; b < n_; ++b) {
        int& first = gridEdges_[static_cast<std::size_t>(b) * 2];
        int& last = gridEdges_[static_cast<std::size_t>(b) * 2 + 1];
        first = n_ - 1;
        last = 0;
        for (int a = 0; a < n_; ++a) {
            if (!inside(a, b)) continue;
            bool interior = a != 0 && a != n_ - 1 && b != 0 && b != n_ - 1 && inside(a - 1, b) && inside(a + 1, b) &&
                            inside(a, b - 1) && inside(a, b + 1);
            if (interior) {
                cell(a, b) = static_cast<int>(pos.size());
                pos.push_back({local(a), 0, local(b)});
                continue;
            }
            if (a == 0 || !inside(a - 1, b)) first = a;
            else if (a == n_ - 1 || !inside(a + 1, b)) last = a;
        }
    }
    std::vector<std::uint32_t>& idx = mesh->indices;
    for (int a = 0; a + 1 < n_; ++a)
        for (int b = 1; b < n_; ++b) {
            if (!inside(a, b - 1) || !inside(a + 1, b - 1) || !inside(a, b) || !inside(a + 1, b)) continue;
            auto v = [&](int x, int y) { return static_cast<std::uint32_t>(cell(x, y)); };
            // Both run clockwise seen from above, so their fronts face up.
            idx.insert(idx.end(), {v(a, b - 1), v(a + 1, b), v(a + 1, b - 1), v(a, b - 1), v(a, b), v(a + 1, b)});
        }
    mesh->normals.assign(pos.size(), eng::Vec3::up());
    mesh->finish();
    mesh_ = std::move(mesh);
    isUnderwater_ = false;
    prepareNormals();
    recalculateNormals();
    built_ = true;
    return true;
}

void Ocean::Animate(float deltaTime) {
    if (!built_) return;
    eng::Camera* cam = FollowCamera ? FollowCamera.get() : eng::Camera::main();
    eng::Transform& t = transform();
    eng::Vec3 camPos = cam ? cam->transform().position() : t.position();
    if (eng::Transform* parent = t.parent()) {
        eng::Vec3 p = parent->inverseTransformPoint(camPos);
        t.setLocalPosition({p.x, 0, p.z});
    } else {
        t.setPosition({camPos.x, 0, camPos.z});
    }
    const eng::Vec3 here = t.position();

    std::vector<eng::Vec3>& pos = mesh_->positions;
    // Starts at 1 to leave the rim vertex down; the others are zeroed because addWaves adds to
    // what is there.
    for (std::size_t i = 1; i < pos.size(); ++i) pos[i].y = 0;
    // Backwards, so that erasing one does not shift those still to be visited. An emitter in reach
    // that finishes in this frame is added once more before it goes.
    for (std::size_t i = WaveEmitters.size(); i-- > 0;) {
        WaveEmitter& e = WaveEmitters[i];
        e.Update(deltaTime);
        const bool finished = !e.HasWaves;
        float dx = e.Position.x - here.x, dz = e.Position.y - here.z;
        if (std::sqrt(dx * dx + dz * dz) <= e.MaxRadius + static_cast<float>(ViewDistance)) addWaves(e, here.x, here.z);
        if (finished) WaveEmitters.erase(WaveEmitters.begin() + static_cast<std::ptrdiff_t>(i));
    }

    const float waterLine = here.y;
    bool under = waterLine + GetHeightAtLocation(here.x, here.z) > camPos.y;
    if (under != isUnderwater_) {
        isUnderwater_ = under;
        // Turning every face around shows the surface from below.
        std::vector<std::uint32_t>& idx = mesh_->indices;
        for (std::size_t k = 0; k + 2 < idx.size(); k += 3) std::swap(idx[k], idx[k + 1]);
        ++mesh_->indexVersion;
    }
    recalculateNormals();
    ++mesh_->version;
}

void Ocean::addWaves(const WaveEmitter& e, float ox, float oz) {
    // Only the rows the wave's circle crosses, and in each row only the chord inside it.
    const float px = e.Position.x - ox, pz = e.Position.y - oz;
    const float r = e.MaxRadius, r2 = r * r;
    // With TileSize 10, gridCenter_ 95, pz 0 and r 30 this gives rows 6 to 12. Row 6 lies at -35,
    // outside the circle, and is dropped by the room test below, which also keeps a negative
    // number from the square root.
    const int bFirst = std::max(0, static_cast<int>((gridCenter_ + pz - r) / TileSize));
    const int bLast = std::min(n_ - 1, static_cast<int>((pz + r + gridCenter_) / TileSize));
    std::vector<eng::Vec3>& pos = mesh_->positions;
    for (int b = bFirst; b <= bLast; ++b) {
        float l = TileSize * static_cast<float>(b) - pz - gridCenter_;
        float room = r2 - l * l;
        if (room < 0) continue;
        float m = std::sqrt(room);
        int aFirst = std::max(gridEdgeFirst(b), static_cast<int>((px - m + gridCenter_) / TileSize));
        int aLast = std::min(gridEdgeLast(b), static_cast<int>((px + m + gridCenter_) / TileSize));
        const int* row = &vertexGrid_[static_cast<std::size_t>(b * n_)];
        for (int a = aFirst; a <= aLast; ++a) {
            int v = row[a];
            // Skips cells outside and on the border, where 0 would lift the shared rim vertex once
            // per cell.
            if (v <= 0) continue;
            eng::Vec3& p = pos[static_cast<std::size_t>(v)];
            p.y += e.GetWaveHeight(p.x + ox, p.z + oz);
        }
    }
}

void Ocean::prepareNormals() {
    rings_.clear();
    edgeVertices_.assign(1, 0);
    auto own = [&](int a, int b) { return a >= 0 && b >= 0 && a < n_ && b < n_ && vertexGrid(a, b) > 0; };
    auto at = [&](int a, int b) { return static_cast<std::uint32_t>(vertexGrid(a, b)); };
    std::vector<char> onEdge(mesh_->positions.size(), 1);
    for (int b = 0; b < n_; ++b)
        for (int a = 0; a < n_; ++a) {
            if (!own(a, b)) continue;
            // North-west and south-east are not asked for: each square is split from south-west to
            // north-east, so those two share no triangle with this vertex.
            if (own(a + 1, b) && own(a - 1, b) && own(a, b + 1) && own(a, b - 1) && own(a + 1, b + 1) && own(a - 1, b - 1)) {
                // Own vertices are numbered along their rows, so a ringed vertex's east and west
                // are the next and previous ones, and its row neighbours run on in step: a run
                // of them continues while the rows above and below do.
                RingRun* last = rings_.empty() ? nullptr : &rings_.back();
                if (last && last->v + last->count == at(a, b) && last->n + last->count == at(a, b + 1) &&
                    last->s + last->count == at(a, b - 1))
                    ++last->count;
                else
                    rings_.push_back({at(a, b), at(a, b + 1), at(a, b - 1), 1});
                onEdge[at(a, b)] = 0;
            } else {
                edgeVertices_.push_back(at(a, b));
            }
        }
    edgeTriangles_.clear();
    const std::vector<std::uint32_t>& idx = mesh_->indices;
    // Keeps the place of the triangle's first index, which stays right when Animate turns the
    // faces around.
    for (std::uint32_t k = 0; k + 2 < idx.size(); k += 3)
        if (onEdge[idx[k]] || onEdge[idx[k + 1]] || onEdge[idx[k + 2]]) edgeTriangles_.push_back(k);
}

namespace {
void normalise(eng::Vec3& v) {
    float len = v.length();
    // Faces can cancel out or have no area; up then stands in for a direction that cannot be
    // computed.
    v = len > 0 ? v / len : eng::Vec3::up();
}
}  // namespace

void Ocean::recalculateNormals() {
    std::vector<eng::Vec3>& nrm = mesh_->normals;
    const std::vector<eng::Vec3>& pos = mesh_->positions;
    const std::vector<std::uint32_t>& idx = mesh_->indices;
    for (std::uint32_t v : edgeVertices_) nrm[v] = {};
    // Also adds to ringed vertices that touch an edge triangle; the ring loop has to come after,
    // because it overwrites them.
    for (std::uint32_t k : edgeTriangles_) {
        std::uint32_t a = idx[k], b = idx[k + 1], c = idx[k + 2];
        eng::Vec3 face = eng::cross(pos[b] - pos[a], pos[c] - pos[a]);
        nrm[a] += face;
        nrm[b] += face;
        nrm[c] += face;
    }
    for (std::uint32_t v : edgeVertices_) normalise(nrm[v]);
    // The six triangles around a ringed vertex sum (over TileSize) to
    // (-(2E - 2W + NE - N + S - SW), 6 TileSize, -(2N - 2S + NE - E + W - SW)) in heights;
    // turned over under water.
    const float sign = isUnderwater_ ? -1.0f : 1.0f, up = 6 * TileSize;
    // On a slope of 1 along x with TileSize 10, e and ne are 10, w and sw are -10, so x is -60
    // against an up of 60. The length needs no zero test, because Build demands a TileSize above
    // 0.
    for (const RingRun& r : rings_) {
        const eng::Vec3* mid = &pos[r.v];
        const eng::Vec3* north = &pos[r.n];
        const eng::Vec3* south = &pos[r.s];
        eng::Vec3* out = &nrm[r.v];
        for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(r.count); ++k) {  // signed: k - 1
            const float e = mid[k + 1].y, w = mid[k - 1].y, n = north[k].y, s = south[k].y, ne = north[k + 1].y,
                        sw = south[k - 1].y;
            eng::Vec3 v{-(2 * e - 2 * w + ne - n + s - sw), up, -(2 * n - 2 * s + ne - e + w - sw)};
            float inv = sign / v.length();
            out[k] = v * inv;
        }
    }
}

// Gives the same directions from all triangles, up to rounding, and needs none of the lists from
// prepareNormals. The winding carries the under-water turn, so no sign is applied.
void Ocean::recalculateNormalsFromTriangles() {
    std::vector<eng::Vec3>& nrm = mesh_->normals;
    const std::vector<eng::Vec3>& pos = mesh_->positions;
    const std::vector<std::uint32_t>& idx = mesh_->indices;
    for (eng::Vec3& v : nrm) v = {};
    for (std::size_t k = 0; k + 2 < idx.size(); k += 3) {
        std::uint32_t a = idx[k], b = idx[k + 1], c = idx[k + 2];
        eng::Vec3 face = eng::cross(pos[b] - pos[a], pos[c] - pos[a]);  // area-weighted
        nrm[a] += face;
        nrm[b] += face;
        nrm[c] += face;
    }
    for (eng::Vec3& v : nrm) normalise(v);
}

// Height above the flat water, not in world terms, so Animate adds the water line. It works from
// the emitters alone, without the mesh, so it also answers beyond ViewDistance.
float Ocean::GetHeightAtLocation(float x, float z) const {
    float h = 0;
    for (const WaveEmitter& e : WaveEmitters) h += e.GetWaveHeight(x, z);
    return h;
}

// Takes the slope from a triangle around the point, with corners north, south-east and south-west;
// in this order the result points up, under water too. NormalTriangleSize must not be 0, or the
// length is 0.
eng::Vec3 Ocean::GetNormalAtLocation(float x, float z) const {
    const float s = NormalTriangleSize;
    eng::Vec3 p1{x, GetHeightAtLocation(x, z + s), z + s};
    eng::Vec3 p2{x + s, GetHeightAtLocation(x + s, z - s), z - s};
    eng::Vec3 p3{x - s, GetHeightAtLocation(x - s, z - s), z - s};
    eng::Vec3 c = eng::cross(p2 - p1, p3 - p1);
    return c / c.length();
}

void Ocean::registerType() {
    registerWaveEmitterRecord();
    eng::registerType<Ocean>("Ocean")
        .field("TileSize", &Ocean::TileSize)
        .field("ViewDistance", &Ocean::ViewDistance)
        .field("WaveEmitters", &Ocean::WaveEmitters)
        .field("FollowCamera", &Ocean::FollowCamera);
}

}  // namespace game
