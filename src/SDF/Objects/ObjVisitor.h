#pragma once

namespace plx::SDF {

class Array;
class Bool;
class Dict;
class Indirect;
class Name;
class Null;
class Number;
class Obj;
class Str;
class Stream;

// Double dispatch over the object kinds: Obj::Accept calls the operation of its kind.
// Every kind operation falls back to VisitObj, which does nothing; VisitIndirect resolves
// the reference (loading it when needed) and lets the value accept the visitor.
class ObjVisitor {
public:
    virtual ~ObjVisitor();
    virtual void VisitObj(Obj& obj);
    virtual void VisitBool(Bool& obj);
    virtual void VisitNumber(Number& obj);
    virtual void VisitNull(Null& obj);
    virtual void VisitStr(Str& obj);
    virtual void VisitName(Name& obj);
    virtual void VisitArray(Array& obj);
    virtual void VisitDict(Dict& obj);
    virtual void VisitStream(Stream& obj);
    virtual void VisitIndirect(Indirect& obj);
};

} // namespace plx::SDF
