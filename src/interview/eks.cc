#include "interview/eks.h"

int eksYAML(Console&, const InterviewFlags&) { return 0; }
