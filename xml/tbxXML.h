#pragma once

// tbxXML: the XML document library of both programs. An element tree whose
// elements keep their attributes as one raw text, read with GetAttr and
// written with SetAttr; a reader and a writer over byte streams. All texts are
// byte strings: nothing is decoded or encoded; declarations name UTF-8.

#include "xml/xml_document.h" // IWYU pragma: export
#include "xml/xml_escape.h"   // IWYU pragma: export
#include "xml/xml_item.h"     // IWYU pragma: export
#include "xml/xml_reader.h"   // IWYU pragma: export
#include "xml/xml_stream.h"   // IWYU pragma: export
#include "xml/xml_writer.h"   // IWYU pragma: export
