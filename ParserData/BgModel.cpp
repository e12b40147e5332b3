/*
 * Allocates an autoreleased background model whose id starts at -1.
 */
#include "ParserData/BgModel.h"

BgModel* BgModel::create() {
  auto* model = new BgModel();
  model->autorelease();
  return model;
}
