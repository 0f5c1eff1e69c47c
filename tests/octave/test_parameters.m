% Parameter families: set, get and limits round trips, output classes and
% counts, constant names and integer truncation.

%!shared h
%! h = open_module ();

%!test
%! assert (qda_error (0, 'setSpan', h, 1, 20000), 'Incorrect number of parameters.');
%! st = qda7720 ('setSpan', h, 1, 20000);
%! assert (class (st), 'int32');
%! assert (st, int32 (0));
%! [st, v] = qda7720 ('getSpan', h, 1);
%! assert (class (v), 'double');
%! assert (v, 20000);
%! assert (qda_error (1, 'getSpan', h, 1), 'Incorrect number of parameters.');
%! assert (qda_error (3, 'getSpan', h, 1), 'Incorrect number of parameters.');

%!test
%! % Integer parameters come back as int32, limits as four doubles.
%! st = qda7720 ('setBlocksize', h, 1, 1024);
%! assert (st, int32 (0));
%! [st, v] = qda7720 ('getBlocksize', h, 1);
%! assert (class (v), 'int32');
%! assert (v, int32 (1024));
%! limits = cell (1, 5);
%! [limits{:}] = qda7720 ('getBlocksizeLimits', h, 1);
%! assert (cellfun (@class, limits, 'UniformOutput', false), {'int32', 'double', 'double', 'double', 'double'});
%! assert (qda_error (4, 'getBlocksizeLimits', h, 1), 'Incorrect number of parameters.');
%! [st, tl1, tl2, tl3, tl4] = qda7720 ('getTriggerLevelLimits', h, 1, 'TRIGGER_LEVEL_UPPER');
%! assert (class (tl4), 'double');

%!test
%! % A value outside the limits gives a negative status that error_message explains.
%! [st, lo, hi, default, step] = qda7720 ('getSpanLimits', h, 1);
%! st = qda7720 ('setSpan', h, 1, 1e9);
%! assert (st < 0);
%! [st2, text] = qda7720 ('error_message', h, st);
%! assert (st2, int32 (0));
%! assert (ischar (text) && ! isempty (text));
%! % the setting is unchanged
%! [st, v] = qda7720 ('getSpan', h, 1);
%! assert (v <= hi);

%!test
%! % Constant names in scalar positions; non-integral integers truncate.
%! st = qda7720 ('setTriggerLevel', h, 1, 'TRIGGER_LEVEL_UPPER', 0.25);
%! assert (st, int32 (0));
%! [st, v] = qda7720 ('getTriggerLevel', h, 1, 'TRIGGER_LEVEL_UPPER');
%! assert (st, int32 (0));
%! assert (v, 0.25, 1e-12);
%! st = qda7720 ('setBlocksize', h, 1, 2048.7);
%! [st, v] = qda7720 ('getBlocksize', h, 1);
%! assert (v, int32 (2048));

%!test
%! [st, v] = qda7720 ('getLockMode', h);
%! assert (class (v), 'int32');
%! assert (qda_error (2, 'getLockMode', h, 1), 'Incorrect number of parameters.');
%! [st, v] = qda7720 ('arrayNextChan', h);
%! assert (class (st), 'int32');

%!test
%! % Multi-value setters take their counts exactly.
%! assert (qda_error (1, 'setTrigger', h, 1, 1, 1, 0.5, 0.1, 0), 'Incorrect number of parameters.');
%! st = qda7720 ('setTrigger', h, 1, 'AUTO_TRIGGER', 'TRIGGER_SLOPE_POS', 0.5, 0.1, 0, 1);
%! assert (class (st), 'int32');
%! st = qda7720 ('setUserWindow', h, 1, ones (1, 512), 1);
%! assert (class (st), 'int32');
%! st = qda7720 ('setUserWindow', h, 1, int16 (ones (512, 1)), 1);
%! assert (class (st), 'int32');
%! assert (qda_error (1, 'setUserWindow', h, 1, ones (2, 512), 1), 'Vector data expected.');

%!test
%! % A closed session gives a negative status, and the value output stays 0.
%! [st0, h2] = qda7720 ('init', 'VXI0::8::INSTR', 1, 1);
%! qs = qda7720 ('close', h2);
%! [st, v] = qda7720 ('getBlocksize', h2, 1);
%! assert (st < 0);
%! assert (v, int32 (0));

%!test
%! s = qda7720 ('close', h);
%! assert (s, int32 (0));
