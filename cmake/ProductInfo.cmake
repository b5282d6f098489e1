# The product configuration: one place for the names, codes and version that the engine
# and both deliverables report.
set(WBM_PRODUCT_NAME "Divorarorez Odurodavodivuvuva")
set(WBM_COMPANY_NAME "Ruvod Iziz")
set(WBM_COMPANY_WEBSITE "https://www.ruvod-iziz.de")
set(WBM_COMPANY_EMAIL "")
set(WBM_MANUFACTURER_CODE "Vrla")
set(WBM_PLUGIN_CODE "Trvl")
set(WBM_VERSION "${PROJECT_VERSION}")

configure_file("${CMAKE_CURRENT_LIST_DIR}/ProductInfo.h.in"
               "${CMAKE_BINARY_DIR}/generated/ProductInfo.h" @ONLY)
