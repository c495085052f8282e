/*
 * Gives each visit operation its default behaviour. A visitor that overrides only VisitObj
 * receives all eight direct kinds through it, while one that overrides a kind's operation takes
 * that kind out of the fallback.
 */
#include "SDF/Objects/ObjVisitor.h"

#include "SDF/Objects/Array.h"
#include "SDF/Objects/Bool.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/Str.h"
#include "SDF/Objects/Stream.h"

namespace plx::SDF {

ObjVisitor::~ObjVisitor() = default;

void ObjVisitor::VisitObj(Obj&) {}
void ObjVisitor::VisitBool(Bool& obj) {
    VisitObj(obj);
}
void ObjVisitor::VisitNumber(Number& obj) {
    VisitObj(obj);
}
void ObjVisitor::VisitNull(Null& obj) {
    VisitObj(obj);
}
void ObjVisitor::VisitStr(Str& obj) {
    VisitObj(obj);
}
void ObjVisitor::VisitName(Name& obj) {
    VisitObj(obj);
}
void ObjVisitor::VisitArray(Array& obj) {
    VisitObj(obj);
}
void ObjVisitor::VisitDict(Dict& obj) {
    VisitObj(obj);
}
void ObjVisitor::VisitStream(Stream& obj) {
    VisitObj(obj);
}

// VisitObj is not called for the reference itself; a reference that resolves to null is passed
// over silently.
void ObjVisitor::VisitIndirect(Indirect& obj) {
    if (Obj* value = obj.Resolve(true)) value->Accept(*this);
}

} // namespace plx::SDF
