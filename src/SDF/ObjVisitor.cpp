/*
 * Supplies the default behaviour of visitors: each direct kind falls back to VisitObj, which does
 * nothing, so a subclass overrides only the kinds it treats differently.
 */
#include "SDF/ObjVisitor.h"

#include "SDF/Array.h"
#include "SDF/Bool.h"
#include "SDF/Dict.h"
#include "SDF/Indirect.h"
#include "SDF/Name.h"
#include "SDF/Null.h"
#include "SDF/Number.h"
#include "SDF/Str.h"
#include "SDF/Stream.h"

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

// Passes the referenced value to its own typed method and skips an entry without one. No record of
// visited entries is kept, so a subclass that descends into containers must itself stop at cycles.
void ObjVisitor::VisitIndirect(Indirect& obj) {
    if (Obj* value = obj.Resolve(true)) value->Accept(*this);
}

} // namespace plx::SDF
