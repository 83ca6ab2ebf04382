#pragma once

#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/curveobjectwriter.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectwriter.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/triangle.h"
