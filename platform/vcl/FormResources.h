// Form resources: the binary form streams that the build compiles from each
// ".form" file into the program's resource container, as RT_RCDATA named
// after the form's class ("T" and the form's name), and their loading.
//
// A form or frame loads its resource while it is constructed. In C++ an
// object under construction is of the class whose constructor runs, so each
// class that has a form resource loads its own from its own constructor:
//
//   TContactsForm::TContactsForm(TComponent* AOwner) : TOrvVynForm(AOwner)
//   {
//       InitInheritedComponent(this, TOrvVynForm::StaticClassInfo());
//   }
//
// and a form derived from TContactsForm does the same with TContactsForm as
// the root ancestor, adding its own resource on top.
#pragma once

#include "Components.h"

// Reads the form resource of every class from RootAncestor (exclusive) down
// to Instance's class (the resources of classes without one are skipped),
// ancestors first, from the program's resource source (a translation module
// when one is in use). False when none was found. A class that does not
// describe itself (ClassInfo) raises EComponentError.
bool InitInheritedComponent(TComponent* Instance, const TClassInfo& RootAncestor);

// Reads the form resource ResName into Instance (nullptr: creates the root
// through the class registry). Raises EResNotFound "Resource %s not found"
// when there is no such resource.
TComponent* ReadComponentRes(WideStringView ResName, TComponent* Instance);
