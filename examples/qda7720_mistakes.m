% The usual first mistakes, each made on purpose, with what the checked
% calls say about it. Every refused call names the command, what was wrong
% and the call form; every driver error the status, its name, the driver's
% text and detail. Each mistake is caught by its identifier, as a script
% would catch it.
if exist('qda7720_call', 'file') ~= 2
  addpath(fullfile(fileparts(fileparts(mfilename('fullpath'))), 'build', 'bin'));
end

[h, closer] = qda7720_open('VXI0::8::INSTR');
g = qda7720_call('createChannelGroup', h, 1, 1);

% Each mistake: what it is, the code, the identifier it raises.
mistakes = {
  'reading before initMeasure', ...
    '[data, n] = qda7720_call(''readFloat64Data'', h, g, ''TIME_DATA'', 1024, ''WAIT_FLAG'');', ...
    'qda7720:driverMeasState'
  'reading FREQ_DATA without enabling it', ...
    'qda7720_call(''initMeasure'', h, g); [X, m] = qda7720_call(''readFloat64Data'', h, g, ''FREQ_DATA'', 512, ''WAIT_FLAG'');', ...
    'qda7720:driverDataTypeDisabled'
  'a constant name misspelled', ...
    'qda7720_call(''setWindow'', h, g, ''WINDOW_HANN'');', ...
    'qda7720:constantLookup'
  'a command name in the wrong case', ...
    'span = qda7720_call(''getspan'', h, g);', ...
    'qda7720:invalidName'
  'an input missing', ...
    'span = qda7720_call(''getSpan'', h);', ...
    'qda7720:parameterCount'
  'an input too many', ...
    'qda7720_call(''setSpan'', h, g, 5000, 1);', ...
    'qda7720:parameterCount'
  'an output asked of a setting', ...
    'ok = qda7720_call(''setSpan'', h, g, 5000);', ...
    'qda7720:parameterCount'
  'three outputs asked of getSpan', ...
    '[a, b, c] = qda7720_call(''getSpan'', h, g);', ...
    'qda7720:parameterCount'
  'a list where one number goes', ...
    'qda7720_call(''setSpan'', h, [1 2], 5000);', ...
    'qda7720:scalarExpected'
  'a value out of range', ...
    'qda7720_call(''setRange'', h, 1, 100);', ...
    'qda7720:driverOutOfRange'
};
for i = 1:size(mistakes, 1)
  [what, code, expected] = mistakes{i, :};
  fprintf('\n== %s\n>> %s\n', what, code);
  try
    eval(code);
    error('mistakes:none', 'no error raised by: %s', code);
  catch err
    fprintf('%s\n%s\n', err.identifier, err.message);
    if ~strcmp(err.identifier, expected)
      error('mistakes:identifier', '%s: %s raised instead of %s', what, err.identifier, expected);
    end
  end
end
qda7720_call('finishMeasure', h, g);

% The last failure as data, for a script that logs or decides.
f = qda7720_last_failure();
fprintf('\nlast failure: %s, status %d (%s): %s; %s\n', f.command, f.status, f.name, f.text, f.detail);

% Numbers are doubles: no rounding in arithmetic with a blocksize.
qda7720_call('setSpan', h, g, 5000);
qda7720_call('setBlocksize', h, g, 4096);
fs = 2.56 * qda7720_call('getSpan', h, g);
bs = qda7720_call('getBlocksize', h, g);
fprintf('\nfs / blocksize = %g / %g = %g Hz (class %s)\n', fs, bs, fs / bs, class(bs));
if fs / bs ~= 3.125
  error('mistakes:rounding', 'fs / blocksize rounded');
end

% Which values an input takes, and the constants of a group.
c = qda7720_commands('readFloat64Data');
fprintf('\n%s\n', c.form);
for i = 1:numel(c.inputs)
  if ~isempty(c.inputChoices{i})
    fprintf('  %s: %s\n', c.inputs{i}, strjoin(c.inputChoices{i}, ', '));
  end
end
fprintf('\n');
qda7720_constants('WINDOW_')
clear closer
