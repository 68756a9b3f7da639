#include "components/filelink/ServerAddress.h"
