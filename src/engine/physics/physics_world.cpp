#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/trigger_contacts.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace carvex {

namespace {

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Bitwise equality: a pose that reads back exactly as it was written has not been moved by code.
template <typename T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Bullet's damping removes a fraction d of the velocity per second (v *= (1-d)^dt); a drag rate
// k means v *= e^(-k dt), so d = 1 - e^(-k).
btScalar DampingFromDrag(float drag) {
  if (!std::isfinite(drag) || drag <= 0.0f) return 0;
  return static_cast<btScalar>(1.0 - std::exp(-static_cast<double>(drag)));
}

}  // namespace

// --- Bookkeeping ---------------------------------------------------------------------------------

/// How a collider takes part right now.
enum class ColliderRole {
  None,     ///< not in the simulation (inactive, or waiting to be placed)
  Static,   ///< its own static collision object
  Solid,    ///< a child shape of its body's compound
  Trigger,  ///< a query shape placed after every step
};

struct BodyRecord {
  PhysicsBody* body = nullptr;
  std::unique_ptr<btEmptyShape> empty;       ///< the shape while there are no solid colliders
  std::unique_ptr<btCompoundShape> compound;  ///< the solid colliders, in collider id order
  std::unique_ptr<btRigidBody> rigid;
  std::vector<ColliderRecord*> solids;
  bool live = false;        ///< the component takes part
  bool inWorld = false;     ///< rigid is in the dynamics world
  bool shapeDirty = true;   ///< solids changed: rebuild and re-add before the next step
  bool synced = false;      ///< syncedPos/Rot hold a pose read from the object
  // Values last given to Bullet.
  bool kinematic = false;
  bool useGravity = true;
  float mass = -1.0f, drag = -1.0f, angularDrag = -1.0f;
  int constraints = -1;
  // The object's world pose as read after the last write-back (or take-up); a different pose
  // means code moved it.
  Vec3 syncedPos{0.0f};
  Quat syncedRot = QuatIdentity();
  // The pose the current step starts from; frozen coordinates are restored to it.
  Vec3 stepPos{0.0f};
  Quat stepRot = QuatIdentity();
  btMatrix3x3 stepBasis;
  bool warnedMass = false;
};

struct ColliderRecord {
  Collider* collider = nullptr;
  uint32_t id = 0;
  ColliderRole role = ColliderRole::None;
  BodyRecord* host = nullptr;  ///< body it belongs to (solids and body triggers)
  std::unique_ptr<btBoxShape> shape;
  std::unique_ptr<btCollisionObject> object;  ///< static and trigger roles
  Vec3 halfExtents{-1.0f};                    ///< of `shape`
  // Pose last given to Bullet: world pose for statics, pose in the body's frame for solids.
  Vec3 pos{0.0f};
  Quat rot = QuatIdentity();
  bool warnedShape = false;
};

// Gathers the collision objects whose broadphase boxes meet a trigger's box, with the filter a
// trigger uses (everything but other triggers, which are not in the broadphase at all).
struct TriggerCandidates : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*>* out = nullptr;
  const btCollisionObject* ownBody = nullptr;

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == ownBody) return true;
    const bool pass = (proxy->m_collisionFilterGroup & btBroadphaseProxy::AllFilter) != 0 &&
                      (btBroadphaseProxy::SensorTrigger & proxy->m_collisionFilterMask) != 0;
    if (pass) out->push_back(object);
    return true;
  }
};

// Receives the closest points of one trigger/shape test; a negative distance is a real overlap.
struct OverlapResult : btManifoldResult {
  bool overlap = false;
  OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
      : btManifoldResult(a, b) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    if (depth < 0) overlap = true;
  }
};

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<BodyRecord>> bodies;         ///< registration order
  std::vector<std::unique_ptr<ColliderRecord>> colliders;  ///< registration order (= id order)
  std::vector<PhysicsBody*> adoptBodies;
  std::vector<Collider*> adoptColliders;
  TriggerContacts contacts;
  TriggerCandidates candidates;
  std::vector<const btCollisionObject*> candidateList;
  Vec3 gravity{0.0f};
  uint32_t nextColliderId = 1;
  bool adoptPending = true;
  bool warnedStep = false;
  bool warnedBadStep = false;

  ~Impl() {
    // Bullet's world walks its objects when it goes: take them out while they still exist.
    for (auto& b : bodies)
      if (b->inWorld) dynamics.removeRigidBody(b->rigid.get());
    for (auto& c : colliders)
      if (c->role == ColliderRole::Static) dynamics.removeCollisionObject(c->object.get());
  }

  // --- Colliders -----------------------------------------------------------------------------

  /// Half extents of the collider's box in world scale.
  Vec3 HalfExtents(ColliderRecord& c, const ColliderShape& shape) {
    Vec3 e = glm::abs(shape.size * c.collider->GetTransform().LossyScale()) * 0.5f;
    if (!Finite(e)) {
      if (!c.warnedShape) {
        Log::Warning(Str("collider on '", c.collider->Name(),
                         "' has a size or scale that is not finite; using a 1 m box"));
        c.warnedShape = true;
      }
      e = Vec3(0.5f);
    }
    return glm::max(e, Vec3(1e-4f));
  }

  static btTransform MakeTransform(const Vec3& pos, const Quat& rot) {
    return btTransform(ToBt(rot), ToBt(pos));
  }

  void SetShape(ColliderRecord& c, const Vec3& halfExtents) {
    c.shape = std::make_unique<btBoxShape>(ToBt(halfExtents));
    c.shape->setUserPointer(&c);
    c.halfExtents = halfExtents;
    c.object->setCollisionShape(c.shape.get());
  }

  void TakeOut(ColliderRecord& c) {
    switch (c.role) {
      case ColliderRole::Static:
        dynamics.removeCollisionObject(c.object.get());
        break;
      case ColliderRole::Solid:
        std::erase(c.host->solids, &c);
        c.host->compound->removeChildShape(c.shape.get());
        c.host->shapeDirty = true;
        break;
      case ColliderRole::Trigger:
      case ColliderRole::None:
        break;
    }
    c.role = ColliderRole::None;
    c.host = nullptr;
  }

  void PutIn(ColliderRecord& c, ColliderRole role, BodyRecord* host, const ColliderShape& shape) {
    c.role = role;
    c.host = host;
    switch (role) {
      case ColliderRole::Static: {
        c.collider->WorldPose(shape, c.pos, c.rot);
        c.object->setWorldTransform(MakeTransform(c.pos, c.rot));
        dynamics.addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        break;
      }
      case ColliderRole::Solid: {
        c.collider->PoseIn(host->body->GetObject(), shape, c.pos, c.rot);
        auto at = std::lower_bound(host->solids.begin(), host->solids.end(), &c,
                                   [](const ColliderRecord* a, const ColliderRecord* b) {
                                     return a->id < b->id;
                                   });
        host->solids.insert(at, &c);
        host->shapeDirty = true;
        break;
      }
      case ColliderRole::Trigger:
      case ColliderRole::None:
        break;
    }
  }

  /// The nearest taking-part body on the collider's object or a parent.
  BodyRecord* HostOf(const ColliderRecord& c) {
    for (const SceneObject* o = &c.collider->GetObject(); o; o = o->Parent()) {
      const PhysicsBody* body = o->GetComponent<PhysicsBody>();
      if (body && body->record_ && body->record_->live) return body->record_;
    }
    return nullptr;
  }

  void SyncCollider(ColliderRecord& c) {
    Collider& collider = *c.collider;
    if (!(collider.live_ && collider.IsActiveAndEnabled())) {
      TakeOut(c);
      contacts.Drop(c.id);
      return;
    }
    const ColliderShape shape = collider.Shape();
    BodyRecord* host = HostOf(c);
    const ColliderRole role = collider.isTrigger ? ColliderRole::Trigger
                              : host             ? ColliderRole::Solid
                                                 : ColliderRole::Static;
    const Vec3 half = HalfExtents(c, shape);
    if (role != c.role || host != c.host || !Same(half, c.halfExtents)) {
      // Moving between bodies keeps the collider's contacts: it is the same collider.
      TakeOut(c);
      if (!Same(half, c.halfExtents)) SetShape(c, half);
      PutIn(c, role, host, shape);
      return;
    }
    if (role == ColliderRole::Static) {
      Vec3 pos;
      Quat rot;
      collider.WorldPose(shape, pos, rot);
      if (!Same(pos, c.pos) || !Same(rot, c.rot)) {
        c.pos = pos;
        c.rot = rot;
        c.object->setWorldTransform(MakeTransform(pos, rot));
      }
    } else if (role == ColliderRole::Solid) {
      Vec3 pos;
      Quat rot;
      collider.PoseIn(host->body->GetObject(), shape, pos, rot);
      if (!Same(pos, c.pos) || !Same(rot, c.rot)) {
        c.pos = pos;
        c.rot = rot;
        host->shapeDirty = true;
      }
    }
  }

  // --- Bodies --------------------------------------------------------------------------------

  void TakeOut(BodyRecord& b) {
    if (b.inWorld) dynamics.removeRigidBody(b.rigid.get());
    b.inWorld = false;
  }

  float MassOf(BodyRecord& b) {
    const float m = b.body->mass;
    if (std::isfinite(m) && m > 0.0f) {
      b.warnedMass = false;
      return m;
    }
    if (!b.warnedMass) {
      Log::Warning(Str("PhysicsBody on '", b.body->Name(), "': mass ", m,
                       " is not positive; simulating it as 1 kg"));
      b.warnedMass = true;
    }
    return 1.0f;
  }

  void ApplyMass(BodyRecord& b) {
    btRigidBody& rigid = *b.rigid;
    if (b.kinematic) {
      rigid.setMassProps(0, btVector3(0, 0, 0));
    } else {
      const float m = MassOf(b);
      btVector3 inertia(0, 0, 0);
      if (!b.solids.empty()) b.compound->calculateLocalInertia(m, inertia);
      rigid.setMassProps(m, inertia);
    }
    rigid.updateInertiaTensor();
    b.mass = b.body->mass;
  }

  void ApplyGravity(BodyRecord& b) {
    btRigidBody& rigid = *b.rigid;
    if (b.body->useGravity) {
      rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      rigid.setGravity(ToBt(gravity));
    } else {
      rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rigid.setGravity(btVector3(0, 0, 0));
    }
    b.useGravity = b.body->useGravity;
  }

  static btVector3 Factors(int constraints, int xBit) {
    return btVector3((constraints & xBit) ? 0 : 1, (constraints & (xBit << 1)) ? 0 : 1,
                     (constraints & (xBit << 2)) ? 0 : 1);
  }

  /// Removes, rebuilds and re-adds the body (its solids, kinematic flag or filter changed).
  void Rebuild(BodyRecord& b) {
    btRigidBody& rigid = *b.rigid;
    TakeOut(b);
    while (b.compound->getNumChildShapes() > 0)
      b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    for (ColliderRecord* c : b.solids)
      b.compound->addChildShape(MakeTransform(c->pos, c->rot), c->shape.get());
    const bool solid = !b.solids.empty();
    rigid.setCollisionShape(solid ? static_cast<btCollisionShape*>(b.compound.get())
                                  : static_cast<btCollisionShape*>(b.empty.get()));

    b.kinematic = b.body->isKinematic;
    int flags = rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rigid.setCollisionFlags(flags);
    ApplyMass(b);

    int group = btBroadphaseProxy::DefaultFilter;
    int mask = btBroadphaseProxy::AllFilter;
    if (b.kinematic) {
      group = btBroadphaseProxy::StaticFilter;
      mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    }
    if (!solid) mask = 0;  // moves, but touches nothing
    dynamics.addRigidBody(&rigid, group, mask);
    ApplyGravity(b);  // adding a body hands it the world's gravity
    b.inWorld = true;
    b.shapeDirty = false;
  }

  void ApplySettings(BodyRecord& b) {
    PhysicsBody& body = *b.body;
    btRigidBody& rigid = *b.rigid;
    if (body.mass != b.mass && !(std::isnan(body.mass) && std::isnan(b.mass))) ApplyMass(b);
    if (body.useGravity != b.useGravity) ApplyGravity(b);
    if (body.drag != b.drag || body.angularDrag != b.angularDrag) {
      rigid.setDamping(DampingFromDrag(body.drag), DampingFromDrag(body.angularDrag));
      b.drag = body.drag;
      b.angularDrag = body.angularDrag;
    }
    if (body.constraints != b.constraints) {
      rigid.setLinearFactor(Factors(body.constraints, PhysicsBody::kFreezePositionX));
      rigid.setAngularFactor(Factors(body.constraints, PhysicsBody::kFreezeRotationX));
      b.constraints = body.constraints;
    }
  }

  /// Takes up a pose set by code and hands the body its velocity for the coming step.
  void TakeUp(BodyRecord& b) {
    PhysicsBody& body = *b.body;
    btRigidBody& rigid = *b.rigid;
    const Transform& t = body.GetTransform();
    const Vec3 pos = t.Position();
    const Quat rot = t.Rotation();
    if (!b.synced || !Same(pos, b.syncedPos) || !Same(rot, b.syncedRot)) {
      const btTransform placed = MakeTransform(pos, rot);
      rigid.setWorldTransform(placed);
      // A kinematic body moves there over the step (its velocity comes from the motion); a
      // dynamic one is placed. The first placement is a placement for both.
      if (!b.kinematic || !b.synced) rigid.setInterpolationWorldTransform(placed);
      b.syncedPos = pos;
      b.syncedRot = rot;
      b.synced = true;
    }
    b.stepPos = pos;
    b.stepRot = rot;
    b.stepBasis = rigid.getWorldTransform().getBasis();
    if (b.kinematic) {
      body.pendingForce_ = Vec3(0.0f);
      return;
    }
    rigid.setLinearVelocity(ToBt(body.Masked(body.velocity_, PhysicsBody::kFreezePositionX)));
    rigid.setAngularVelocity(
        ToBt(body.Masked(body.angularVelocity_, PhysicsBody::kFreezeRotationX)));
    if (body.pendingForce_ != Vec3(0.0f)) {
      rigid.applyCentralForce(ToBt(body.pendingForce_));
      body.pendingForce_ = Vec3(0.0f);
    }
  }

  /// Writes the simulated pose and velocity back to the object and the component.
  void WriteBack(BodyRecord& b) {
    PhysicsBody& body = *b.body;
    btRigidBody& rigid = *b.rigid;
    const btVector3 lin = rigid.getLinearVelocity();
    const btVector3 ang = rigid.getAngularVelocity();
    body.velocity_ = body.Masked(FromBt(lin), PhysicsBody::kFreezePositionX);
    body.angularVelocity_ = body.Masked(FromBt(ang), PhysicsBody::kFreezeRotationX);
    if (b.kinematic) return;  // its pose is the object's

    const int frozen = b.constraints;
    btTransform& wt = rigid.getWorldTransform();
    Vec3 pos = FromBt(wt.getOrigin());
    // Frozen coordinates stay exactly where the step started, in Bullet and in the scene.
    for (int i = 0; i < 3; ++i)
      if (frozen & (PhysicsBody::kFreezePositionX << i)) pos[i] = b.stepPos[i];
    wt.setOrigin(ToBt(pos));
    Quat rot = b.stepRot;
    const bool rotationFrozen =
        (frozen & PhysicsBody::kFreezeRotation) == PhysicsBody::kFreezeRotation;
    if (rotationFrozen) {
      wt.setBasis(b.stepBasis);  // integration re-normalises even a zero turn
    } else {
      btQuaternion q;
      wt.getBasis().getRotation(q);
      rot = FromBt(q);
    }
    rigid.setInterpolationWorldTransform(wt);
    rigid.setLinearVelocity(ToBt(body.velocity_));
    rigid.setAngularVelocity(ToBt(body.angularVelocity_));

    Transform& t = body.GetTransform();
    if (!Same(pos, b.stepPos)) t.SetPosition(pos);
    if (!rotationFrozen && !Same(rot, b.stepRot)) t.SetRotation(rot);
    b.syncedPos = t.Position();
    b.syncedRot = t.Rotation();
  }

  // --- The step ------------------------------------------------------------------------------

  void Adopt(World& world, PhysicsWorld& self) {
    // Components enabled before this system was added registered nowhere; take them in now.
    adoptPending = false;
    adoptBodies.clear();
    adoptColliders.clear();
    world.FindComponents<PhysicsBody>(adoptBodies, true);
    world.FindComponents<Collider>(adoptColliders, true);
    for (PhysicsBody* b : adoptBodies)
      if (!b->physics_) self.Register(*b);
    for (Collider* c : adoptColliders)
      if (!c->physics_) self.Register(*c);
    adoptBodies = {};
    adoptColliders = {};
  }

  void Sync() {
    for (auto& b : bodies) {
      b->live = b->body->TakesPart();
      if (!b->live) TakeOut(*b);
    }
    for (auto& c : colliders) SyncCollider(*c);
    for (auto& b : bodies) {
      if (!b->live) continue;
      if (b->body->isKinematic != b->kinematic) b->shapeDirty = true;
      if (!b->inWorld || b->shapeDirty) Rebuild(*b);
      ApplySettings(*b);
      TakeUp(*b);
    }
  }

  /// True when the trigger's box and `shape` at `where` really overlap (Bullet's closest-point
  /// narrowphase, which pools its algorithms and manifolds).
  bool Overlaps(const ColliderRecord& trigger, const btCollisionObject& owner,
                const btCollisionShape& shape, const btTransform& where, int childIndex) {
    const btCollisionObject& t = *trigger.object;
    btCollisionObjectWrapper a(nullptr, t.getCollisionShape(), &t, t.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper b(nullptr, &shape, &owner, where, -1, childIndex);
    btCollisionAlgorithm* algorithm =
        dispatcher.findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return false;
    OverlapResult result(&a, &b);
    algorithm->processCollision(&a, &b, dynamics.getDispatchInfo(), &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    return result.overlap;
  }

  void Test(ColliderRecord& trigger, const btCollisionObject& owner, const btCollisionShape& shape,
            const btTransform& where, int childIndex) {
    // Every collider's box carries its record.
    auto* rec = static_cast<ColliderRecord*>(shape.getUserPointer());
    if (!rec || rec == &trigger) return;
    if (rec->role != ColliderRole::Static && rec->role != ColliderRole::Solid) return;
    if (trigger.host && rec->host == trigger.host) return;  // the trigger's own body
    if (Overlaps(trigger, owner, shape, where, childIndex))
      contacts.Touch(trigger.id, *trigger.collider, rec->id, *rec->collider);
  }

  void FindTriggerContacts() {
    contacts.BeginStep();
    bool any = false;
    for (auto& c : colliders) {
      if (c->role != ColliderRole::Trigger) continue;
      // Triggers sit where the scene has their objects now, after the write-back.
      Vec3 pos;
      Quat rot;
      c->collider->WorldPose(c->collider->Shape(), pos, rot);
      c->object->setWorldTransform(MakeTransform(pos, rot));
      any = true;
    }
    if (any) {
      // The broadphase still holds the boxes from before the step's motion.
      dynamics.updateAabbs();
      for (auto& c : colliders) {
        if (c->role != ColliderRole::Trigger) continue;
        btVector3 lo, hi;
        c->object->getCollisionShape()->getAabb(c->object->getWorldTransform(), lo, hi);
        candidateList.clear();
        candidates.out = &candidateList;
        candidates.ownBody = c->host && c->host->inWorld ? c->host->rigid.get() : nullptr;
        broadphase.aabbTest(lo, hi, candidates);
        // Compounds are opened here, child by child, rather than by Bullet's compound
        // algorithm, which allocates on every query.
        for (const btCollisionObject* owner : candidateList) {
          const btCollisionShape* shape = owner->getCollisionShape();
          if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
              Test(*c, *owner, *compound->getChildShape(i),
                   owner->getWorldTransform() * compound->getChildTransform(i), i);
          } else {
            Test(*c, *owner, *shape, owner->getWorldTransform(), -1);
          }
        }
      }
    }
    contacts.EndStep();
  }

  void LeaveDestroyed() {
    for (auto& c : colliders)
      if (!c->collider->IsActiveAndEnabled()) {
        TakeOut(*c);
        contacts.Drop(c->id);
      }
    for (auto& b : bodies)
      if (b->inWorld && !b->body->IsActiveAndEnabled()) {
        b->live = false;
        TakeOut(*b);
      }
  }
};

// --- PhysicsWorld --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : settings_(settings), impl_(std::make_unique<Impl>()) {
  impl_->gravity = settings.gravity;
  impl_->dynamics.setGravity(ToBt(settings.gravity));
  impl_->bodies.reserve(64);
  impl_->colliders.reserve(128);
  impl_->candidateList.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
  // The world tears systems down before objects: leave the components unregistered.
  for (auto& b : impl_->bodies) {
    b->body->physics_ = nullptr;
    b->body->record_ = nullptr;
  }
  for (auto& c : impl_->colliders) {
    c->collider->physics_ = nullptr;
    c->collider->record_ = nullptr;
  }
}

PhysicsWorld* PhysicsWorld::Get(const World& world) { return world.GetSystem<PhysicsWorld>(); }

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  if (!Finite(gravity)) {
    Log::Warning(Str("PhysicsWorld: gravity (", gravity.x, ", ", gravity.y, ", ", gravity.z,
                     ") is not finite; keeping the current one"));
    return;
  }
  settings_.gravity = gravity;
  impl_->gravity = gravity;
  impl_->dynamics.setGravity(ToBt(gravity));
  for (auto& b : impl_->bodies)
    if (b->inWorld) impl_->ApplyGravity(*b);
}

size_t PhysicsWorld::BodyCount() const {
  return static_cast<size_t>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                                           [](const auto& b) { return b->inWorld; }));
}

size_t PhysicsWorld::ColliderCount() const {
  return static_cast<size_t>(
      std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                    [](const auto& c) { return c->role != ColliderRole::None; }));
}

size_t PhysicsWorld::TriggerContactCount() const { return impl_->contacts.Count(); }

void PhysicsWorld::PhysicsStep(World& world, float dt) {
  Impl& im = *impl_;
  if (!(std::isfinite(dt) && dt > 0.0f)) {
    // Said once: a bad step length repeats every frame.
    if (!im.warnedBadStep) Log::Error(Str("PhysicsWorld: step of ", dt, " s skipped (and every such step after it)"));
    im.warnedBadStep = true;
    return;
  }
  if (!im.warnedStep && std::fabs(dt - settings_.fixedStep) > 1e-6) {
    Log::Warning(Str("PhysicsWorld: the world steps ", dt, " s but the physics settings say ",
                     settings_.fixedStep, " s; simulating the world's step"));
    im.warnedStep = true;
  }
  if (im.adoptPending) im.Adopt(world, *this);

  im.Sync();
  // Exactly one fixed step: a zero sub-step count makes Bullet simulate `dt` as given.
  im.dynamics.stepSimulation(dt, 0, dt);
  ++steps_;
  for (auto& b : im.bodies)
    if (b->inWorld) im.WriteBack(*b);
  im.FindTriggerContacts();
  im.contacts.Deliver(world);
}

void PhysicsWorld::EndFrame(World& world) {
  impl_->LeaveDestroyed();
  impl_->contacts.Deliver(world);
}

// --- Registration, from the components -----------------------------------------------------------

void PhysicsWorld::Register(PhysicsBody& body) {
  Impl& im = *impl_;
  auto rec = std::make_unique<BodyRecord>();
  rec->body = &body;
  rec->empty = std::make_unique<btEmptyShape>();
  rec->compound = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, rec->empty.get(), btVector3(0, 0, 0));
  rec->rigid = std::make_unique<btRigidBody>(info);
  // Bodies never sleep: code sets velocities at any time and expects them to act.
  rec->rigid->setActivationState(DISABLE_DEACTIVATION);
  rec->rigid->setUserPointer(rec.get());
  body.physics_ = this;
  body.record_ = rec.get();
  im.bodies.push_back(std::move(rec));
}

void PhysicsWorld::Unregister(PhysicsBody& body) {
  Impl& im = *impl_;
  BodyRecord* rec = body.record_;
  body.physics_ = nullptr;
  body.record_ = nullptr;
  if (!rec) return;
  im.TakeOut(*rec);
  // Its colliders are placed again (on another body, or static) before the next step.
  for (auto& c : im.colliders)
    if (c->host == rec) {
      if (c->role == ColliderRole::Solid) rec->compound->removeChildShape(c->shape.get());
      c->role = ColliderRole::None;
      c->host = nullptr;
    }
  std::erase_if(im.bodies, [rec](const auto& b) { return b.get() == rec; });
}

void PhysicsWorld::Leave(PhysicsBody& body) {
  if (BodyRecord* rec = body.record_) {
    rec->live = false;
    impl_->TakeOut(*rec);
  }
}

void PhysicsWorld::Register(Collider& collider) {
  Impl& im = *impl_;
  auto rec = std::make_unique<ColliderRecord>();
  rec->collider = &collider;
  rec->id = im.nextColliderId++;
  rec->object = std::make_unique<btCollisionObject>();
  rec->object->setUserPointer(rec.get());
  im.SetShape(*rec, Vec3(0.5f));
  collider.physics_ = this;
  collider.record_ = rec.get();
  im.colliders.push_back(std::move(rec));
}

void PhysicsWorld::Unregister(Collider& collider) {
  Impl& im = *impl_;
  ColliderRecord* rec = collider.record_;
  collider.physics_ = nullptr;
  collider.record_ = nullptr;
  if (!rec) return;
  im.TakeOut(*rec);
  im.contacts.Forget(rec->id);
  std::erase_if(im.colliders, [rec](const auto& c) { return c.get() == rec; });
}

void PhysicsWorld::Leave(Collider& collider) {
  if (ColliderRecord* rec = collider.record_) {
    impl_->TakeOut(*rec);
    impl_->contacts.Drop(rec->id);
  }
}

}  // namespace carvex
