// replaced by the test host
